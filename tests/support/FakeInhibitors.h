/*
 * Stands in for the system's inhibitors and records in memory what is asked for and what is still
 * held.
 */
#pragma once

#include "Platform/System/Inhibitors.h"

#include <QList>

namespace Zadizo::Test {

// Holds that only count themselves: taken() lists every one asked for, live() the ones not yet dropped.
class FakeInhibitors final : public Inhibitors
{
public:
    struct Taken
    {
        Inhibit what;
        QString reason;
        friend bool operator==(const Taken&, const Taken&) = default;
    };

    std::unique_ptr<InhibitHold> hold(Inhibit what, const QString& reason) override
    {
        m_taken.append({what, reason});
        m_live.append(what);
        return std::make_unique<Hold>(*this, what);
    }

    const QList<Taken>& taken() const { return m_taken; }
    const QList<Inhibit>& live() const { return m_live; }

private:
    // Its life is the inhibition: destroying it removes one equal entry from m_live, so of two
    // holds of the same kind one stays listed. It refers to the fake, which must outlive it.
    class Hold final : public InhibitHold
    {
    public:
        Hold(FakeInhibitors& owner, Inhibit what) : m_owner(owner), m_what(what) {}
        ~Hold() override { m_owner.m_live.removeOne(m_what); }

    private:
        FakeInhibitors& m_owner;
        Inhibit m_what;
    };

    QList<Taken> m_taken;
    QList<Inhibit> m_live;
};

} // namespace Zadizo::Test
