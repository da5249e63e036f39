#include "Core/BoundRender.h"
#include "Core/Binding.h"

#include <QObject>

namespace Zadizo {

namespace {

// A child of the owner, so the binding ends when the owner's children are deleted. No render can run
// between the owner's own destructor and that point: renders only ever start from the main queue.
class BoundRenderHolder final : public QObject
{
public:
    BoundRenderHolder(QObject& owner, std::function<void()> render)
        : QObject(&owner), m_binding(std::move(render))
    {
    }

private:
    Binding m_binding;
};

} // namespace

void bindRender(QObject& owner, std::function<void()> render)
{
    new BoundRenderHolder(owner, std::move(render));
}

} // namespace Zadizo
