#include "zorTablet.h"

#include "WinInput.h"

#include <QDrag>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>

namespace {

// Put in front of Qt's drag loop, which reads the application's input through an event filter of its own:
// input that the drop source wants the drag to go on with never reaches the loop.
class TDropSourceWatch : public QObject {
public:
    explicit TDropSourceWatch(const TFileDropSource &Source) : FSource(Source) {}

protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(e)->key() == Qt::Key_Escape) {
            const Integer keys = KeyStateOf(QGuiApplication::mouseButtons(), static_cast<QKeyEvent *>(e)->modifiers());
            return FSource.QueryContinueDrag(true, keys) == S_OK;
        }
        if (e->type() == QEvent::MouseButtonRelease && watched->isWindowType()) {
            const auto *m = static_cast<QMouseEvent *>(e);
            return FSource.QueryContinueDrag(false, KeyStateOf(m->buttons(), m->modifiers())) == S_OK;
        }
        return false;
    }

private:
    const TFileDropSource &FSource;
};

} // namespace

HRESULT DoDragDropAndPurgeInput(std::unique_ptr<QMimeData> DataObj, QObject *DragSource,
                                const TFileDropSource &DropSource, Integer OKEffects, Integer &Effect)
{
    Effect = DROPEFFECT_NONE;
    const Qt::DropActions allowed = EffectToDropActions(OKEffects);
    if (!allowed || !DataObj)
        return DRAGDROP_S_CANCEL;
    TDropSourceWatch watch(DropSource);
    // Qt's loop installs its filter once it runs; the watch goes in after it, so that it is asked first.
    QTimer installWatch;
    installWatch.setSingleShot(true);
    QObject::connect(&installWatch, &QTimer::timeout, &watch, [&watch] { qApp->installEventFilter(&watch); });
    installWatch.start(0);
    // Qt's drag object belongs to the application, not to the source: Qt's loop reads it until the drop or the
    // release, and a host may free the source meanwhile (from a drop target's handler, a timer, deleteLater).
    const QPointer<QObject> source(DragSource);
    auto *drag = new QDrag(qApp); // Qt frees it after the loop
    drag->setMimeData(DataObj.release());
    const Qt::DropAction done = drag->exec(allowed);
    installWatch.stop();
    qApp->removeEventFilter(&watch);
    RemoveQueuedInput();
    Effect = source ? DropActionsToEffect(done) : DROPEFFECT_NONE;
    return Effect == DROPEFFECT_NONE ? DRAGDROP_S_CANCEL : DRAGDROP_S_DROP;
}
