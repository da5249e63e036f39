#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace Zadizo {

// Writes JSON values straight into bytes, for frames too large and too frequent to go through a document.
class JsonText
{
public:
    static void string(QByteArray& out, const QString& text);

    // One object, its members written in call order; closed when it goes out of scope.
    class Object
    {
    public:
        explicit Object(QByteArray& out) : m_out(out) { m_out += '{'; }
        ~Object() { m_out += '}'; }
        Object(const Object&) = delete;
        Object& operator=(const Object&) = delete;

        Object& text(const char* key, const QString& value);
        Object& text(const char* key, const std::optional<QString>& value);
        Object& time(const char* key, const std::optional<qint64>& msSinceEpoch);
        Object& boolean(const char* key, bool value);

    private:
        void key(const char* name);

        QByteArray& m_out;
        bool m_first = true;
    };
};

} // namespace Zadizo
