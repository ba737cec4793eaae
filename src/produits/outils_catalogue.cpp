#include "produits/outils_catalogue.h"

#include <QAction>
#include <QDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/taches.h"
#include "ui/dialogue_date.h"
#include "ui/theme.h"
#include "ui/voile.h"

namespace outilsCatalogue {

namespace {

// Opens the calendar on a click or Enter in a read-only date field.
class OuvreurDate : public QObject {
 public:
  OuvreurDate(QLineEdit* champ, std::function<void()> apres) : QObject(champ), _apres(std::move(apres)) {}

  void ouvrir() {
    QPointer<QLineEdit> champ = qobject_cast<QLineEdit*>(parent());
    auto apres = _apres;
    lancerTache(
        [](QPointer<QLineEdit> c, std::function<void()> a) -> QCoro::Task<> {
          const auto jour = co_await choisirDate(QPointer<QWidget>(c.data()));
          if (!c || !jour) co_return;
          c->setText(jour->toString(formatsDate::kJourStocke));
          if (a) a();
        }(champ, apres),
        QStringLiteral("choix de date"));
  }

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::MouseButtonRelease) {
      ouvrir();
      return true;
    }
    if (e->type() == QEvent::KeyPress) {
      const int k = static_cast<QKeyEvent*>(e)->key();
      if (k == Qt::Key_Space || k == Qt::Key_F4) {
        ouvrir();
        return true;
      }
    }
    return QObject::eventFilter(o, e);
  }

 private:
  std::function<void()> _apres;
};

// A small calendar drawn in the theme's muted text colour.
QIcon iconeCalendrier() {
  QPixmap px(32, 32);
  px.fill(Qt::transparent);
  QPainter p(&px);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor c = theme::texteDiscret();
  p.setPen(QPen(c, 2.5));
  p.drawRoundedRect(QRectF(4, 7, 24, 21), 3, 3);
  p.fillRect(QRectF(4, 7, 24, 6), c);
  p.drawLine(QPointF(11, 3), QPointF(11, 9));
  p.drawLine(QPointF(21, 3), QPointF(21, 9));
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 2; ++j) p.fillRect(QRectF(8 + i * 6, 16 + j * 6, 3.5, 3.5), c);
  return QIcon(px);
}

}  // namespace

QCoro::Task<int> attendreDialogue(QPointer<QDialog> d) {
  if (!d) co_return -1;
  poserVoile(d);
  QPointer<QObject> jeton = new QObject(d);
  QObject* const dialogue = d;
  auto resultat = std::make_shared<int>(-1);
  QObject::connect(d, &QDialog::finished, d, [jeton, resultat](int r) {
    *resultat = r;
    delete jeton.data();
  });
  d->open();
  co_await attendreTantQueVit(jeton, std::chrono::milliseconds(-1));
  if (*resultat >= 0) dialogue->deleteLater();
  co_return *resultat;
}

QCoro::Task<std::optional<QDate>> choisirDate(QPointer<QWidget> ecran) {
  if (!ecran) co_return std::nullopt;
  const QDate aujourdhui = horloge::maintenant().date();
  co_return co_await dialogueDate::calendrierSimple(ecran, aujourdhui, QDate(2000, 1, 1), aujourdhui);
}

QLineEdit* champDate(const QString& nom, const QString& libelle, QWidget* parent,
                     std::function<void()> apres) {
  auto* c = new QLineEdit(parent);
  c->setObjectName(nom);
  c->setReadOnly(true);
  c->setPlaceholderText(libelle);
  c->setToolTip(libelle);
  c->setAccessibleName(libelle);
  c->setMinimumWidth(130);
  auto* ouvreur = new OuvreurDate(c, std::move(apres));
  c->installEventFilter(ouvreur);
  auto* action = c->addAction(iconeCalendrier(), QLineEdit::TrailingPosition);
  action->setText(libelle);
  QObject::connect(action, &QAction::triggered, ouvreur, &OuvreurDate::ouvrir);
  return c;
}

}  // namespace outilsCatalogue
