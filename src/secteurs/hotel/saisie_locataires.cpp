/*
 * Supplies what the tenant entry sheets share: a scrolling body that asks for its full height, a
 * resize that sets the sheet against the window's bottom edge, the reading of typed amounts and
 * months, and the reload that follows a save.
 */
#include "secteurs/hotel/saisie_locataires.h"

#include <QDialog>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "core/lecteur_nombre.h"
#include "secteurs/hotel/elements_hotel.h"
#include "secteurs/hotel/hotel_locataire_detail_screen.h"
#include "ui/disposition.h"
#include "ui/surface.h"

namespace saisieLocataires {
namespace {
// Scrolls its content, and asks for the content's whole height so the sheet grows with it.
class Defile : public QScrollArea {
 public:
  QSize sizeHint() const override {
    return widget() ? widget()->sizeHint() + QSize(0, 2 * frameWidth()) : QScrollArea::sizeHint();
  }
};
}  // namespace
}  // namespace saisieLocataires

namespace saisieLocataires {

QVBoxLayout* corps(QDialog* d, QVBoxLayout* colonne) {
  auto* defile = new Defile;
  defile->setObjectName(QStringLiteral("defileFeuille"));
  defile->setWidgetResizable(true);
  defile->setFrameShape(QFrame::NoFrame);
  defile->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* contenu = surface::fond(d, "transparent");
  auto* l = disposition::colonne(contenu, {0, 0, 6, 0}, 10);
  defile->setWidget(contenu);
  colonne->addWidget(defile, 1);
  return l;
}

void ajuster(QWidget* feuille) {
  QPointer<QWidget> d(feuille);
  QTimer::singleShot(0, feuille, [d] {
    QWidget* f = d && d->parentWidget() ? d->parentWidget()->window() : nullptr;
    if (!f || !d->isVisible()) return;
    // At most nine tenths of the window's height: in an 800-pixel window a sheet asking for 900
    // gets 720 and starts 80 below the top.
    const int h = std::min(d->sizeHint().height(), f->height() * 9 / 10);
    const QRect g = d->geometry();
    d->setGeometry(QRect(QPoint(g.x(), f->mapToGlobal(QPoint(0, f->height() - h)).y()), QSize(g.width(), h)));
  });
}

// Text that yields no amount counts as 0, and its error is dropped.
double montantAffiche(const QString& texte) { return montant(texte, QString()).valeur.value_or(0); }

lecteurNombre::MontantSaisi montant(const QString& texte, const QString& champ, bool requis) {
  // A negative amount would lower what was paid without any money moving.
  lecteurNombre::ReglesMontant regles;
  // A blank optional amount reads as 0; a required one has to be filled in and not zero.
  regles.videVautZero = !requis;
  regles.nonNul = requis;
  return lecteurNombre::montant(texte, champ, regles);
}

// "2024-07" passes; "2024-7" and "2024-13" do not.
bool periodeValide(const QString& periode) {
  static const QRegularExpression re(QStringLiteral("^\\d{4}-(0[1-9]|1[0-2])$"));
  return re.match(periode).hasMatch();
}

// Reloads whether or not the save failed. True means there was no failure and the screen is still
// there after the reload, so the caller may go on using it.
QCoro::Task<bool> recharger(QPointer<HotelLocataireDetailScreen> ecran, QString echec) {
  if (!ecran) co_return false;
  if (!echec.isEmpty()) {
    elementsHotel::echecEnregistrement(ecran, echec);
    co_await ecran->_load();
    co_return false;
  }
  co_await ecran->_load();
  co_return !ecran.isNull();
}

}  // namespace saisieLocataires
