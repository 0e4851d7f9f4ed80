#include "testsupport/ModalAnswerer.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>

namespace testsupport {
namespace {

// A dialog left open this long (answered and not closed, or with no answer queued) is a test
// that would otherwise hang until ctest kills it: it is closed and said in Texts instead.
constexpr qint64 kStuckMilliseconds = 20000;

QString Describe(const QWidget* modal) {
  return QStringLiteral("%1 '%2'").arg(QString::fromLatin1(modal->metaObject()->className()),
                                      modal->windowTitle());
}

void Dismiss(QWidget* modal) {
  if (auto* dialog = qobject_cast<QDialog*>(modal))
    dialog->reject();
  else
    modal->close();
}

// Chooses `path` as a user typing it would: the views' selection (which the dialog's own
// directory loading may change at any time) is cleared and the whole path stands in the name
// field, so the dialog gives exactly this path whatever it has loaded so far.
void ChooseFile(QFileDialog& dialog, const QString& path) {
  dialog.selectFile(path);
  for (QAbstractItemView* view : dialog.findChildren<QAbstractItemView*>())
    if (view->selectionModel()) view->selectionModel()->clearSelection();
  if (auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
    name->setText(path);
}

}  // namespace

ModalAnswerer::ModalAnswerer() : timer_(new QTimer(this)) {
  connect(timer_, &QTimer::timeout, this, &ModalAnswerer::Poll);
  timer_->start(20);
}

ModalAnswerer::~ModalAnswerer() = default;

void ModalAnswerer::Button(QMessageBox::StandardButton button) {
  answers_.push_back([this, button](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    if (!box) {
      Texts << QStringLiteral("(expected a message box, got %1)")
                   .arg(QString::fromLatin1(modal->metaObject()->className()));
      modal->close();
      return;
    }
    Texts << box->windowTitle() + QLatin1Char('\n') + box->text();
    QAbstractButton* chosen = box->button(button);
    if (chosen)
      chosen->click();
    else
      box->reject();
  });
}

void ModalAnswerer::File(const QString& path) {
  answers_.push_back([this, path](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    if (!dialog) {
      Texts << QStringLiteral("(expected a file dialog, got %1)")
                   .arg(QString::fromLatin1(modal->metaObject()->className()));
      modal->close();
      return;
    }
    Texts << dialog->windowTitle();
    if (path.isEmpty()) {
      dialog->reject();
      return;
    }
    ChooseFile(*dialog, path);
    // Queued, so that a question the dialog asks on accepting (replace the file?) comes up after
    // this answer returns and the next queued answer can take it.
    QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);  // protected in QFileDialog
  });
}

void ModalAnswerer::Custom(std::function<void(QWidget*)> act) { answers_.push_back(std::move(act)); }

void ModalAnswerer::Poll() {
  QWidget* modal = QApplication::activeModalWidget();
  if (!modal || !modal->isVisible()) {
    watched_ = nullptr;
    return;
  }
  if (modal != watched_) {
    watched_ = modal;
    watchedSince_.start();
  }
  // A dialog that was answered but has not closed yet is not answered twice.
  if (modal == lastAnswered_ || answers_.empty()) {
    if (watchedSince_.elapsed() < kStuckMilliseconds) return;
    Texts << (modal == lastAnswered_ ? QStringLiteral("(%1 stayed open after its answer)")
                                     : QStringLiteral("(%1 had no answer)"))
                 .arg(Describe(modal));
    watched_ = nullptr;
    Dismiss(modal);
    return;
  }
  lastAnswered_ = modal;
  watchedSince_.start();
  QPointer<QWidget> guard(modal);
  auto act = std::move(answers_.front());
  answers_.pop_front();
  act(modal);
  if (guard && guard->isVisible()) return;  // still open: the next answer may go to it later
  lastAnswered_ = nullptr;
}

}  // namespace testsupport
