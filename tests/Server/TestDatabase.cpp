#include "Database.h"
#include "PostgresCluster.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Zadizo;
using Zadizo::Test::PostgresCluster;

// Transactions on both stores: a failed statement fails the commit, and a statement that may fail on purpose
// (a unique value already taken) leaves the transaction usable.
class TestDatabase : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    PostgresCluster m_cluster;

    std::unique_ptr<Database> open(const QString& store)
    {
        QString error;
        auto db = Database::open(
            store == QLatin1String("postgres") ? m_cluster.url() : m_dir.filePath("db.sqlite"), &error);
        if (!db)
            qWarning().noquote() << error;
        return db;
    }

    static QStringList names(Database& db)
    {
        QStringList out;
        QSqlQuery q = db.run(QStringLiteral("SELECT name FROM hosts ORDER BY id"));
        while (q.next())
            out << q.value(0).toString();
        return out;
    }

    static void addHost(Database& db, const QString& name, bool attempt = false)
    {
        const QString sql =
            QStringLiteral("INSERT INTO hosts (email, name, password_hash, created_at) VALUES "
                           "(?, ?, '-', 0)");
        const std::initializer_list<QVariant> binds{name + QStringLiteral("@example.org"), name};
        attempt ? void(db.attempt(sql, binds)) : void(db.run(sql, binds));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_cluster.startIfInstalled(&error), qPrintable(error));
    }

    void transactionsCommitWholeOrNothing_data()
    {
        QTest::addColumn<QString>("store");
        QTest::newRow("sqlite") << "sqlite";
        QTest::newRow("postgres") << "postgres";
    }
    void transactionsCommitWholeOrNothing()
    {
        QFETCH(QString, store);
        if (store == QLatin1String("postgres") && !m_cluster.running())
            QSKIP(qPrintable(PostgresCluster::missing()));
        auto db = open(store);
        QVERIFY(db);
        addHost(*db, "ann");

        {
            // The failure in the middle is not the last statement, and still nothing stays.
            Transaction tx(*db);
            addHost(*db, "bob");
            addHost(*db, "ann");
            db->run(QStringLiteral("UPDATE hosts SET name = 'changed' WHERE name = 'bob'"));
            QVERIFY(db->ok() || store == QLatin1String("postgres"));
            QVERIFY(!tx.commit());
        }
        QCOMPARE(names(*db), QStringList{"ann"});

        {
            // A clash that the caller expects and retries leaves the rest of the transaction intact.
            Transaction tx(*db);
            addHost(*db, "cat");
            addHost(*db, "ann", true);
            QVERIFY(!db->ok());
            addHost(*db, "dan", true);
            QVERIFY(db->ok());
            QVERIFY(tx.commit());
        }
        QCOMPARE(names(*db).mid(1), (QStringList{"cat", "dan"}));
        db->run(QStringLiteral("DELETE FROM hosts"));
    }

    void cleanupTestCase() { QVERIFY(m_cluster.stop()); }
};

QTEST_GUILESS_MAIN(TestDatabase)
#include "TestDatabase.moc"
