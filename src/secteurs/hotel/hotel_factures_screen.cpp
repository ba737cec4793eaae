/*
 * Lists hotel invoices as searchable cards and creates new ones, either for one stay or for one
 * company over a period. Rows fetched by _load go to _montrer, which stores them, and _afficher
 * rebuilds the cards from those rows and the search text. Both ways of creating an invoice ask for
 * a discount, call the service, then end in _ouvrirIssue, which reloads the list and opens the new
 * invoice. Many steps are coroutines during which the screen or a dialog may be destroyed, hence
 * the QPointer checks after waits.
 */
#include "secteurs/hotel/hotel_factures_screen.h"

#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "auth/permissions_utilisateur.h"
#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/libelles_codes.h"
#include "core/montants.h"
#include "core/taches.h"
#include "secteurs/hotel/elements_hotel.h"
#include "secteurs/hotel/hotel_calculs.h"
#include "ui/attente_page.h"
#include "ui/avis.h"
#include "ui/barre_titre.h"
#include "ui/bouton.h"
#include "ui/carte_touchable.h"
#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/dialogue_date.h"
#include "ui/disposition.h"
#include "ui/navigateur.h"
#include "ui/police.h"
#include "ui/suivi_reception.h"
#include "ui/surface.h"
#include "ui/voile.h"

namespace hotelFacturesScreen {
namespace {
const QString kTache = QStringLiteral("Factures");
constexpr int kDureeMessage = 4000;
// Thirty days in seconds (30 × 86400), the unit QDateTime::addSecs takes.
constexpr qint64 kTrenteJours = 2592000;

// Compares the raw status code, not its displayed label. An empty or unlisted code falls through
// to the blue.
QColor couleurStatut(const QString& statut) {
  if (statut == QLatin1String("payee")) return {0x2E, 0x7D, 0x32};
  if (statut == QLatin1String("partiel")) return {0xEF, 0x6C, 0x00};
  if (statut == QLatin1String("annulee")) return {0x9E, 0x9E, 0x9E};
  return {0x1E, 0x63, 0xC8};
}

// A receipt in the status colour on a disc of the same colour at 15 %.
QPixmap iconeRecu(const QColor& c) {
  // The pixmap holds 80 × 80 real pixels but is drawn in 40 × 40 logical units. The ratio must be
  // set before the painter starts, or the shapes would fill just the top left quarter.
  const qreal ratio = 2;
  QPixmap p(QSize(40, 40) * ratio);
  p.setDevicePixelRatio(ratio);
  // A new QPixmap has undefined content, so it is cleared before the disc is drawn.
  p.fill(Qt::transparent);
  QPainter g(&p);
  g.setRenderHint(QPainter::Antialiasing);
  QColor fond = c;
  fond.setAlphaF(0.15);
  g.setPen(Qt::NoPen);
  g.setBrush(fond);
  g.drawEllipse(QRectF(0, 0, 40, 40));
  g.setPen(QPen(c, 2));
  g.setBrush(Qt::NoBrush);
  QPainterPath bord;
  bord.moveTo(13, 10);
  bord.lineTo(27, 10);
  bord.lineTo(27, 30);
  // Torn lower edge, drawn from right to left. The 14 units between x = 27 and x = 13 are split
  // into four steps of 3.5, and each point sits mid-step: (25.25, 28), (21.75, 30), (18.25, 28),
  // (14.75, 30).
  for (int i = 0; i < 4; ++i) bord.lineTo(27 - 3.5 * (i + 0.5), i % 2 ? 30 : 28);
  bord.lineTo(13, 30);
  bord.closeSubpath();
  g.drawPath(bord);
  for (int y : {15, 19, 23}) g.drawLine(QPointF(16, y), QPointF(24, y));
  return p;
}

// Keeps what precedes the first "T": "2024-05-03T14:00" gives "2024-05-03". A text without a "T"
// comes back whole.
QString partieDate(const QString& t) { return t.section(QLatin1Char('T'), 0, 0); }
}  // namespace
}  // namespace hotelFacturesScreen

namespace hotelFactures {
// An invoice's discount: none when left empty.
lecteurNombre::MontantSaisi remiseSaisie(const QString& texte) {
  // Both discount dialogs call this twice, on the click to validate and again after closing to get
  // the value, so the two readings follow the same rules.
  lecteurNombre::ReglesMontant regles;
  regles.videVautZero = true;
  return lecteurNombre::montant(texte, QStringLiteral("Remise"), regles);
}
}  // namespace hotelFactures

// A non-empty sejour makes the screen go straight to invoicing that stay once the first load is
// over; an empty one just shows the list.
HotelFacturesScreen::HotelFacturesScreen(Row sejour, QWidget* parent)
    : QWidget(parent), _sejour(std::move(sejour)) {
  setObjectName(QStringLiteral("HotelFacturesScreen"));
  auto* racine = disposition::colonne(this, {}, 0);
  racine->addWidget(barreTitre(this, QStringLiteral("Factures"), nullptr, QSize(30, 30)));

  auto* contenu = surface::fond(nullptr, "transparent");
  auto* lc = disposition::colonne(contenu, {12, 12, 12, 0}, 8);
  _recherche =
      elementsHotel::champRecherche(QStringLiteral("Rechercher (n°, client, société, statut)"), contenu);
  _recherche->setClearButtonEnabled(true);
  // _afficher uses widgets that corpsListe sets further down, so the field's text must not be
  // changed before that call.
  connect(_recherche, &QLineEdit::textChanged, this, [this] { _afficher(); });
  lc->addWidget(_recherche);
  // The last four arguments are addresses: this call sets _vide, _defile, _cartes and _pile. It
  // has to come before anything that loads or displays rows.
  elementsHotel::corpsListe(
      this, racine, contenu, lc, QStringLiteral("Aucune facture."), QStringLiteral("defileFactures"),
      [this] { lancerTache(_load(), hotelFacturesScreen::kTache); }, &_vide, &_defile, &_cartes, &_pile);

  // The button is a plain child of the screen and belongs to no layout, so it floats above the
  // list; resizeEvent and showEvent place it by hand.
  _plus = bouton::simple(QStringLiteral("+"), this, "primaire", QStringLiteral("boutonNouvelleFacture"));
  _plus->setAccessibleName(QStringLiteral("Nouvelle facture"));
  _plus->setToolTip(_plus->accessibleName());
  _plus->setProperty("forme", "rond");
  _plus->setFixedSize(52, 52);
  _menu = new QMenu(this);
  _menu->setObjectName(QStringLiteral("menuNouvelleFacture"));
  QAction* sejourAction = _menu->addAction(QStringLiteral("Facture d'un séjour"));
  sejourAction->setObjectName(QStringLiteral("actionFactureSejour"));
  QAction* societeAction = _menu->addAction(QStringLiteral("Facture société"));
  societeAction->setObjectName(QStringLiteral("actionFactureSociete"));
  connect(sejourAction, &QAction::triggered, this,
          [this] { lancerTache(_choisirSejour(), hotelFacturesScreen::kTache); });
  connect(societeAction, &QAction::triggered, this,
          [this] { lancerTache(_factureSociete(), hotelFacturesScreen::kTache); });
  // Opens the menu above the button with their right edges aligned. For a 200 × 70 menu and the
  // 52-wide button, the menu's top left corner is at (-148, -70) relative to the button. sizeHint
  // is used because the menu has no reliable size before it is first shown.
  connect(_plus, &QPushButton::clicked, this, [this] {
    _menu->popup(_plus->mapToGlobal(QPoint(_plus->width(), 0) -
                                    QPoint(_menu->sizeHint().width(), _menu->sizeHint().height())));
  });

  clavier::retour(this);
  clavier::actionPrincipale(this, _plus);
  clavier::premierFocus(this, _recherche);
  // Started once the widgets exist, because _load needs _pile and _afficher needs the list
  // widgets.
  lancerTache(_demarrer(), hotelFacturesScreen::kTache);
  suiviReception::suivre(this, {QStringLiteral("hotel_factures")}, [this] { return _load(); });
}

// Keeps the button 20 pixels from the right and bottom edges: on an 800 × 600 screen it goes to
// (728, 528). raise() keeps it above the list it overlaps.
void HotelFacturesScreen::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  _plus->move(width() - _plus->width() - 20, height() - _plus->height() - 20);
  _plus->raise();
}

void HotelFacturesScreen::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // Waits for the next pass of the event loop so that the position is computed again after the
  // show event has been handled. Passing this as context cancels the call if the screen is
  // destroyed first.
  QTimer::singleShot(0, this, [this] {
    _plus->move(width() - _plus->width() - 20, height() - _plus->height() - 20);
    _plus->raise();
  });
}

int HotelFacturesScreen::chargements() const { return _pile->demandes(); }

QCoro::Task<> HotelFacturesScreen::_demarrer() {
  QPointer<HotelFacturesScreen> self(this);
  co_await _load();
  // self is tested first because _sejour is a member and cannot be read once the screen is gone.
  if (self && !_sejour.isEmpty()) co_await _facturerSejour(_sejour);
}

// Passes the request and the _montrer callback to _pile. _loading stays true until _montrer
// receives the rows.
QCoro::Task<> HotelFacturesScreen::_load() {
  _loading = true;
  co_await _pile->charger(_service.getFactures(), this, &HotelFacturesScreen::_montrer);
}

void HotelFacturesScreen::_montrer(Rows liste) {
  _factures = std::move(liste);
  _loading = false;
  _afficher();
}

// Returns all rows when the search is blank. Otherwise it looks for the text, ignoring case, in
// one string made of the fields joined by spaces. Neighbouring fields can therefore match
// together: "12 dupont" finds invoice "F-12" of client "Dupont". The status is included both as
// code and as label, so "payee" matches whatever the label's spelling.
Rows HotelFacturesScreen::_facturesFiltrees() const {
  const QString q = _recherche->text().trimmed().toLower();
  if (q.isEmpty()) return _factures;
  Rows r;
  for (const Row& f : _factures) {
    const QString t = enTexte::champ(f, "numero") + QLatin1Char(' ') + enTexte::champ(f, "client_nom") +
                      QLatin1Char(' ') + enTexte::champ(f, "societe") + QLatin1Char(' ') +
                      enTexte::champ(f, "statut") + QLatin1Char(' ') +
                      libellesCodes::libelleCode(enTexte::champ(f, "statut"));
    if (t.toLower().contains(q)) r << f;
  }
  return r;
}

// Throws the cards away and rebuilds them on each change of rows or search text. The empty message
// and the scroll area are never visible together, and the message also appears when a search
// matches nothing.
void HotelFacturesScreen::_afficher() {
  elementsHotel::vider(_cartes);
  const Rows liste = _facturesFiltrees();
  for (const Row& f : liste) _cartes->addWidget(_carte(f));
  // Takes up the spare height so that a short list stays at the top.
  _cartes->addStretch();
  _vide->setVisible(liste.isEmpty());
  _defile->setVisible(!liste.isEmpty());
}

QWidget* HotelFacturesScreen::_carte(const Row& f) {
  // The row is captured by copy: the list it comes from is local to _afficher and is gone by the
  // time the card is clicked.
  auto* carte = new CarteTouchable([this, f] { lancerTache(_ouvrir(f), hotelFacturesScreen::kTache); },
                                   nullptr, CarteTouchable::Touches::EntreeEtEspace);
  carte->setObjectName(QStringLiteral("carteFacture"));
  auto* l = disposition::ligne(carte, {12, 8, 12, 8});
  auto* icone = new QLabel(carte);
  icone->setObjectName(QStringLiteral("iconeStatut"));
  icone->setPixmap(
      hotelFacturesScreen::iconeRecu(hotelFacturesScreen::couleurStatut(enTexte::champ(f, "statut"))));
  icone->setProperty("statut", enTexte::champ(f, "statut"));
  l->addWidget(icone);
  auto* textes = disposition::colonne(2);
  QString titre = enTexte::champ(f, "numero") + QStringLiteral(" · ") + enTexte::champ(f, "client_nom");
  if (enTexte::champ(f, "type") == QLatin1String("consolidee")) titre += QStringLiteral(" (société)");
  auto* t = elementsHotel::texte(titre, "titreCarte", carte);
  police::gras(t);
  textes->addWidget(t);
  // Only the balance is formatted with the invoice's currency; the total is a bare number.
  textes->addWidget(elementsHotel::texte(
      QStringLiteral("Total ") +
          montants::formatFr(hotelCalculs::nombre(f.value(QStringLiteral("montant_total")))) +
          QStringLiteral(" · Solde ") +
          montants::formatMontant(hotelCalculs::nombre(f.value(QStringLiteral("solde"))),
                                  enTexte::champ(f, "devise")) +
          QStringLiteral(" · ") + libellesCodes::libelleCode(enTexte::champ(f, "statut")),
      "sousTitreCarte", carte, "discret"));
  l->addLayout(textes, 1);
  elementsHotel::chevron(l, carte);
  return carte;
}

// Takes the row by value because a coroutine keeps its parameters in its own frame. A reference
// into _factures could dangle when a reload replaces the rows during the wait.
QCoro::Task<> HotelFacturesScreen::_ouvrir(Row f) {
  auto* nav = Navigateur::de(this);
  if (!nav) co_return;
  QWidget* page = nav->push(QStringLiteral("HotelFactureDetailScreen"), {{QStringLiteral("facture"), f}});
  if (!page) co_return;
  // The detail page can collect a payment or cancel the invoice, so the list is read again
  // afterwards, unless the wait reports that this screen is gone.
  const bool vivant = co_await attentePage::reprendreApres(this, page);
  if (vivant) co_await _load();
}

void HotelFacturesScreen::_message(const QString& texte) {
  Avis::info(texte, hotelFacturesScreen::kDureeMessage, window());
}

// Joins the stays in progress and the closed ones. If either request fails the whole result is
// nullopt, which lets the caller tell a failure, already reported here, from an empty list.
QCoro::Task<std::optional<Rows>> HotelFacturesScreen::_sejours() {
  QPointer<HotelFacturesScreen> self(this);
  try {
    Rows tous = co_await _service.getSejours(QStringLiteral("en_cours"));
    tous += co_await _service.getSejours(QStringLiteral("cloture"));
    co_return tous;
  } catch (const std::exception& e) {
    if (self) elementsHotel::echecEnregistrement(this, texteErreur(e));
  }
  co_return std::nullopt;
}

QCoro::Task<> HotelFacturesScreen::_ouvrirIssue(QString iu) {
  QPointer<HotelFacturesScreen> self(this);
  co_await _load();
  if (!self) co_return;
  // Searches the full list rather than the filtered one, so text left in the search field cannot
  // hide the new invoice. If the identifier is not found, the screen simply stays on the refreshed
  // list.
  for (const Row& f : _factures)
    if (enTexte::champ(f, "iu") == iu) {
      // Launched as its own task so that this one, and the creation flow awaiting it, can end
      // without waiting for the detail page to close.
      lancerTache(_ouvrir(f), hotelFacturesScreen::kTache);
      co_return;
    }
}

QCoro::Task<> HotelFacturesScreen::_choisirSejour() {
  QPointer<HotelFacturesScreen> self(this);
  Rows sejours;
  try {
    sejours = co_await _service.sejoursAFacturer();
  } catch (const std::exception& e) {
    if (self) elementsHotel::echecEnregistrement(this, texteErreur(e));
    co_return;
  }
  if (!self) co_return;
  if (sejours.isEmpty()) {
    _message(QStringLiteral("Aucun séjour à facturer."));
    co_return;
  }
  QVBoxLayout* col = nullptr;
  QPointer<QDialog> d = elementsHotel::feuille(this, QStringLiteral("feuilleChoixSejour"),
                                               QStringLiteral("Choisir le séjour à facturer"), &col);
  // Shared between the button handlers and this coroutine, which reads it after the sheet closes.
  // -1 means that no stay was picked.
  auto choisi = std::make_shared<int>(-1);
  auto* defile = defilement::zone(d, QStringLiteral("defileSejours"));
  auto* liste = surface::fond(nullptr, "transparent");
  auto* ll = disposition::colonne(liste, {}, 4);
  for (int i = 0; i < sejours.size(); ++i) {
    const Row& s = sejours.at(i);
    auto* b = new QPushButton(liste);
    b->setObjectName(QStringLiteral("entreeSejour"));
    b->setFlat(true);
    b->setStyleSheet(QStringLiteral("text-align: left; padding: 6px 8px;"));
    b->setText(QStringLiteral("🛏  ") + enTexte::champ(s, "client_nom") + QStringLiteral(" · Ch. ") +
               enTexte::champ(s, "chambre_numero") + QStringLiteral("\n      ") +
               hotelFacturesScreen::partieDate(enTexte::champ(s, "date_entree")) + QStringLiteral(" · ") +
               libellesCodes::libelleCode(enTexte::champ(s, "statut")));
    connect(b, &QPushButton::clicked, d, [d, choisi, i] {
      *choisi = i;
      d->accept();
    });
    ll->addWidget(b);
  }
  ll->addStretch();
  defile->setWidget(liste);
  // Allows 56 pixels per stay, up to 360: three stays give 168, while seven would need 392 and get
  // 360, the rest being reached by scrolling.
  defile->setMinimumHeight(std::min<int>(int(sejours.size()) * 56, 360));
  col->addWidget(defile, 1);
  elementsHotel::ouvrir(d, this);
  const bool oui = co_await dialogueDate::attendreOuvert(d) == QDialog::Accepted;
  if (d) d->deleteLater();
  if (!oui || !self || *choisi < 0) co_return;
  co_await _facturerSejour(sejours.at(*choisi));
}

// Gives nullopt when the dialog is cancelled or destroyed, and a number, possibly 0, when the
// invoice is confirmed.
QCoro::Task<std::optional<double>> HotelFacturesScreen::_demanderRemise() {
  QPointer<QDialog> d = new QDialog(window());
  d->setObjectName(QStringLiteral("dialogueRemise"));
  d->setWindowTitle(QStringLiteral("Remise sur la facture"));
  d->setMinimumWidth(360);
  auto* l = new QVBoxLayout(d.data());
  l->addWidget(elementsHotel::texte(QStringLiteral("Remise sur la facture"), "titreDialogue", d, "titre"));
  auto* champ = new QLineEdit(QStringLiteral("0"), d);
  champ->setObjectName(QStringLiteral("champRemise"));
  champ->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  l->addWidget(elementsHotel::avecLibelle(QStringLiteral("Montant de la remise (0 si aucune)"), champ, d));
  // Without the right the dialog only confirms the invoice, with no discount.
  champ->setEnabled(permissions::remisesAccordees());
  auto* erreur = elementsHotel::texte(QString(), "erreurSaisie", d, "erreur-champ");
  erreur->hide();
  l->addWidget(erreur);
  auto* boutons = new QHBoxLayout;
  boutons->addStretch();
  auto* annuler = bouton::simple(QStringLiteral("Annuler"), d, "discret", QStringLiteral("boutonAnnuler"));
  auto* generer = bouton::simple(QStringLiteral("Générer"), d, "primaire", QStringLiteral("boutonGenerer"));
  boutons->addWidget(annuler);
  boutons->addWidget(generer);
  l->addLayout(boutons);
  connect(annuler, &QPushButton::clicked, d, &QDialog::reject);
  // A refused discount is said so rather than read as no discount.
  connect(generer, &QPushButton::clicked, d, [d, champ, erreur] {
    const lecteurNombre::MontantSaisi m = hotelFactures::remiseSaisie(champ->text());
    erreur->setText(m.refus);
    erreur->setVisible(!m);
    if (m) d->accept();
  });
  clavier::retour(d);
  clavier::actionPrincipale(d, generer);
  clavier::premierFocus(d, champ);
  // With the initial 0 selected, the first digit typed replaces it.
  champ->selectAll();
  poserVoile(d);
  // open() returns at once, unlike exec(), which would run a nested event loop; the coroutine does
  // the waiting below.
  d->open();
  const bool oui = co_await dialogueDate::attendreOuvert(d) == QDialog::Accepted;
  std::optional<double> r;
  // champ is a child of the dialog, so it can be read only while d is still set.
  if (oui && d) r = hotelFactures::remiseSaisie(champ->text()).valeur;
  if (d) d->deleteLater();
  co_return r;
}

QCoro::Task<> HotelFacturesScreen::_facturerSejour(Row s) {
  QPointer<HotelFacturesScreen> self(this);
  const std::optional<double> remise = co_await _demanderRemise();
  // This tests whether an answer was given, not its amount: a discount of 0 is a present value and
  // the invoice is still generated.
  if (!remise || !self) co_return;
  QString iu;
  try {
    iu = co_await _service.genererFactureSejour(s, *remise);
  } catch (const std::exception& e) {
    if (self) elementsHotel::echecEnregistrement(this, texteErreur(e));
    co_return;
  }
  if (self) co_await _ouvrirIssue(iu);
}

QCoro::Task<> HotelFacturesScreen::_factureSociete() {
  QPointer<HotelFacturesScreen> self(this);
  const std::optional<Rows> lus = co_await _sejours();
  if (!lus || !self) co_return;
  const Rows& sejours = *lus;
  QStringList societes;
  // Collects each company once, in the order met. Names are trimmed, so "Alpha" and " Alpha " give
  // one entry, but the comparison is case-sensitive and "ALPHA" would be another.
  for (const Row& s : sejours) {
    const QString n = enTexte::champ(s, "societe").trimmed();
    if (!n.isEmpty() && !societes.contains(n)) societes << n;
  }
  if (societes.isEmpty()) {
    _message(QStringLiteral("Aucun séjour « société ». Faites un check-in de type Société."));
    co_return;
  }
  const QDateTime maintenant = horloge::maintenant();
  // The period starts as the last thirty days. Both dates are held by shared pointers because the
  // date handlers change them while this coroutine waits, and it reads them again for the service
  // call.
  auto debut = std::make_shared<QDateTime>(maintenant.addSecs(-hotelFacturesScreen::kTrenteJours));
  auto fin = std::make_shared<QDateTime>(maintenant);

  QVBoxLayout* col = nullptr;
  QPointer<QDialog> d = elementsHotel::feuille(this, QStringLiteral("feuilleFactureSociete"),
                                               QStringLiteral("Facture société (consolidée)"), &col);
  auto* choix = new QComboBox(d);
  choix->setObjectName(QStringLiteral("choixSociete"));
  choix->setFocusPolicy(Qt::StrongFocus);
  choix->addItems(societes);
  col->addWidget(elementsHotel::avecLibelle(QStringLiteral("Société"), choix, d));
  auto* dates = new QHBoxLayout;
  auto* du = new QPushButton(d);
  du->setObjectName(QStringLiteral("boutonDu"));
  auto* au = new QPushButton(d);
  au->setObjectName(QStringLiteral("boutonAu"));
  // Rewrites both buttons from the shared dates; called once now, then after each date picked.
  const std::function<void()> maj = [du, au, debut, fin] {
    du->setText(debut->toString(formatsDate::kJour));
    au->setText(fin->toString(formatsDate::kJour));
  };
  maj();
  dates->addWidget(elementsHotel::avecLibelle(QStringLiteral("Du"), du, d), 1);
  dates->addWidget(elementsHotel::avecLibelle(QStringLiteral("Au"), au, d), 1);
  col->addLayout(dates);
  QPointer<QWidget> feuille(d.data());
  const std::function<void(std::shared_ptr<QDateTime>, QString)> choisirDate =
      [feuille, maj](std::shared_ptr<QDateTime> cible, QString titre) {
        // The inner lambda captures nothing and gets everything as parameters. Parameters are
        // copied into the coroutine's frame, whereas captures would disappear with the temporary
        // lambda at its first suspension.
        lancerTache(
            [](QPointer<QWidget> f, std::shared_ptr<QDateTime> c, QString t,
               std::function<void()> m) -> QCoro::Task<> {
              if (!f) co_return;
              // Days can be picked from 1 January 2020 up to today.
              const std::optional<QDate> jour = co_await dialogueDate::choisir(
                  f, t, c->date(), QDate(2020, 1, 1), horloge::maintenant().date());
              // Cancelling leaves the date as it was. If the sheet has been destroyed, the buttons
              // that m() updates are gone too, so nothing more is done.
              if (!jour || !f) co_return;
              *c = QDateTime(*jour, QTime(0, 0));
              m();
            }(feuille, cible, titre, maj),
            hotelFacturesScreen::kTache);
      };
  connect(du, &QPushButton::clicked, d, [choisirDate, debut] { choisirDate(debut, QStringLiteral("Du")); });
  connect(au, &QPushButton::clicked, d, [choisirDate, fin] { choisirDate(fin, QStringLiteral("Au")); });
  auto* remiseChamp = new QLineEdit(QStringLiteral("0"), d);
  remiseChamp->setObjectName(QStringLiteral("champRemise"));
  remiseChamp->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  auto* blocRemise = elementsHotel::avecLibelle(QStringLiteral("Remise"), remiseChamp, d);
  col->addWidget(blocRemise);
  // Offered only to a user allowed to grant discounts; without it the field stays at 0.
  blocRemise->setVisible(permissions::remisesAccordees());
  auto* erreur = elementsHotel::texte(QString(), "erreurSaisie", d, "erreur-champ");
  erreur->hide();
  col->addWidget(erreur);
  auto* generer = bouton::simple(QStringLiteral("🧾  Générer la facture consolidée"), d, "primaire",
                                 QStringLiteral("boutonGenererSociete"), 44);
  connect(generer, &QPushButton::clicked, d, [d, remiseChamp, erreur] {
    const lecteurNombre::MontantSaisi m = hotelFactures::remiseSaisie(remiseChamp->text());
    erreur->setText(m.refus);
    erreur->setVisible(!m);
    if (m) d->accept();
  });
  col->addWidget(generer);
  clavier::actionPrincipale(d, generer);
  clavier::premierFocus(d, choix);
  elementsHotel::ouvrir(d, this);
  const bool oui = co_await dialogueDate::attendreOuvert(d) == QDialog::Accepted;
  const QString societe = d ? choix->currentText() : QString();
  // This also runs after a cancel, when the field may hold unreadable text; value_or(0) covers
  // that case, and the value is dropped just below.
  const double remise = d ? hotelFactures::remiseSaisie(remiseChamp->text()).valeur.value_or(0) : 0;
  if (d) d->deleteLater();
  if (!oui || !self) co_return;
  // An empty optional means that the company has no stay in the period, which is an ordinary
  // outcome with its own message. Failures arrive as exceptions instead.
  std::optional<QString> iu;
  try {
    iu = co_await _service.genererFactureSociete(*debut, *fin, societe, remise);
  } catch (const std::exception& e) {
    if (self) elementsHotel::echecEnregistrement(this, texteErreur(e));
    co_return;
  }
  if (!self) co_return;
  if (!iu) {
    _message(QStringLiteral("Aucun séjour de cette société sur la période."));
    co_return;
  }
  co_await _ouvrirIssue(*iu);
}
