#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace Zadizo {

// A forward-only JSON reader over bytes, for the large snapshot frames: values are read straight into the
// records, without building a document first. Strict JSON (RFC 8259), valid UTF-8, nesting up to 1024 levels.
// Any syntax error marks the cursor failed; from then on every read fails and every loop ends.
class JsonCursor
{
public:
    enum class Kind {
        none, // end of input or a syntax error
        string,
        number,
        boolean,
        null,
        object,
        array,
    };

    // camelCaseKeys: object keys written in snake case come out in camel case, as HTTP replies are read.
    explicit JsonCursor(QByteArrayView json, bool camelCaseKeys = false);

    bool failed() const { return m_failed; }
    // The kind of the next value, after white space.
    Kind peek();

    // Each of these consumes exactly one value; a value of another kind is skipped and false returned.
    bool readString(QString& out);
    // A string without escapes, as its raw bytes; false (nothing consumed) for anything else.
    bool readPlainString(QByteArrayView& out);
    bool readBool(bool& out);
    void skip();

    // Iterates the members of the object that comes next: `bool first = true; while (nextKey(first, key))`,
    // consuming exactly one value per key. Call only when peek() is object.
    bool nextKey(bool& first, QByteArrayView& key);
    // The same for the elements of an array.
    bool nextElement(bool& first);

    // True when only white space is left and nothing failed.
    bool finished();

private:
    void fail() { m_failed = true; }
    void skipSpace();
    bool parseString(QString* out);
    bool parseKey(QByteArrayView& key);
    bool skipDigits();
    void skipNumber();
    void skipValue();
    bool literal(QByteArrayView word);
    bool enter();
    // Past the opening bracket (first time) or the comma: true when an item follows, false at the close.
    bool nextItem(bool& first, char opening, char closing);

    const char* m_at;
    const char* m_end;
    bool m_camelCaseKeys;
    bool m_failed = false;
    int m_depth = 0;
    QByteArray m_keyScratch;
};

} // namespace Zadizo
