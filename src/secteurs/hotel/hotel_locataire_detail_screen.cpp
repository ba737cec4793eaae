/*
 * Loads a tenant's deposit balance, deposit movements, rents and room rate, then lays them out as
 * a scrolling sheet of cards and buttons. _load is the one place that fetches: it gathers the
 * answers in locals, copies them into the members in one go and calls _afficher only when a
 * displayed figure has changed. The row builders and receipts work from those members and the
 * tenant row given at construction. A cancellation goes through a confirmation, the service call
 * and a fresh _load. Buttons belonging to other modules go through one set of callbacks shared by
 * all instances of the screen.
 */
#include "secteurs/hotel/hotel_locataire_detail_screen.h"

#include <QDebug>
#include <QFrame>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/libelles_codes.h"
#include "core/montants.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "secteurs/hotel/elements_hotel.h"
#include "secteurs/hotel/hotel_calculs.h"
#include "secteurs/hotel/hotel_loyers_mois.h"
#include "secteurs/hotel/recus_locataires.h"
#include "tresorerie/payment_mode_service.h"
#include "ui/avis.h"
#include "ui/barre_titre.h"
#include "ui/bouton.h"
#include "ui/carte.h"
#include "ui/carte_touchable.h"
#include "ui/clavier.h"
#include "ui/disposition.h"
#include "ui/suivi_reception.h"
#include "ui/theme.h"

namespace hotelLocataireDetailScreen {
namespace {
const QString kTache = QStringLiteral("Fiche locataire");
const QColor kVert(0x2E, 0x7D, 0x32);
const QColor kOrange(0xEF, 0x6C, 0x00);

// A static local is built on first use, so another module can register its actions at start-up
// whatever the order in which globals are initialised. There is one set for the whole program, not
// one per screen.
HotelLocataireDetailScreen::Entrees& entrees() {
  static HotelLocataireDetailScreen::Entrees e;
  return e;
}

// Colours go by a property that the screen's one style sheet reads: a sheet per label is parsed
// again for each of them, which a long history pays for on every load.
QString teinte(const QColor& c) {
  // Only the two exact constants are recognised; every other colour, theme::kRougeErreur included,
  // ends as "rouge". A new shade therefore needs a case here and a rule in feuilleStyle.
  if (c == kVert) return QStringLiteral("vert");
  if (c == kOrange) return QStringLiteral("orange");
  return QStringLiteral("rouge");
}
// To be called while the widget is being built: Qt does not re-evaluate property selectors by
// itself once a widget has been polished, so a later change of tint would need a repolish to show.
void colorer(QWidget* l, const QColor& c) { l->setProperty("teinte", hotelLocataireDetailScreen::teinte(c)); }
void pastille(QLabel* l, const QColor& c) {
  l->setProperty("pastille", hotelLocataireDetailScreen::teinte(c));
}
// The 16px radius is half of the 32 x 32 size the row builders give their badge, which makes it a
// disc: change both together. Orange has a rule for badges only, since colorer is called just with
// green and red.
QString feuilleStyle() {
  const QString rouge = QColor(theme::kRougeErreur).name();
  return QStringLiteral(
             "QLabel[teinte=\"vert\"] { color: %1; } QLabel[teinte=\"rouge\"], QToolButton[teinte=\"rouge\"] "
             "{ color: %3; }"
             "QLabel[pastille] { color: white; border-radius: 16px; font-size: 15px; font-weight: 600; }"
             "QLabel[pastille=\"vert\"] { background: %1; } QLabel[pastille=\"orange\"] { background: %2; }"
             "QLabel[pastille=\"rouge\"] { background: %3; }")
      .arg(kVert.name(), kOrange.name(), rouge);
}

// The card starts without a parent and the caller must add it to a layout, which takes it over.
// The column to fill comes back through `colonne`.
QFrame* nouvelleCarte(const char* nom, QVBoxLayout** colonne) {
  auto* c = carte::cadre(nullptr, QString::fromLatin1(nom));
  auto* l = disposition::colonne(c, {14, 10, 14, 10}, 4);
  *colonne = l;
  return c;
}

// Counts the payments stored as a JSON array in the month's row: "[{...},{...}]" gives 2. An empty
// field, unreadable JSON or an object instead of an array gives 0, which _ligneLoyer treats as a
// month without detail.
int tranches(const Row& mois) {
  const QJsonDocument d = QJsonDocument::fromJson(enTexte::champ(mois, "paiements_json").toUtf8());
  return d.isArray() ? int(d.array().size()) : 0;
}

using ChampAction = HotelLocataireDetailScreen::Action HotelLocataireDetailScreen::Entrees::*;

// A button of the file whose action comes from another module; without one it stays disabled. The
// action is looked up when clicked: a sheet kept over several loads calls the current one.
QPushButton* boutonAction(const QString& texte, const char* nom, const char* role, QWidget* parent,
                          ChampAction action, HotelLocataireDetailScreen* ecran) {
  auto* b = bouton::simple(texte, parent, role, QString::fromLatin1(nom));
  b->setMinimumHeight(44);
  // The enabled state is fixed here, when the button is built. An action registered afterwards
  // shows only once the sheet is rebuilt, which is why _load compares actionsPresentes with the
  // list it kept.
  b->setEnabled(bool(entrees().*action));
  // The screen is the context object, so the connection goes away with it and the captured pointer
  // is not used after its destruction.
  QObject::connect(b, &QPushButton::clicked, ecran, [action, ecran] {
    if (const HotelLocataireDetailScreen::Action& a = entrees().*action) a(ecran);
  });
  return b;
}

// Which buttons of the sheet can be pressed: part of what it shows.
QList<bool> actionsPresentes() {
  const HotelLocataireDetailScreen::Entrees& e = entrees();
  // Only the four actions behind boutonAction count here. The PDF button of the title bar is set
  // by _load itself, and the instalment detail is looked up at the click, so neither calls for a
  // rebuild.
  return {bool(e.encaisserLoyer), bool(e.mouvementGarantie), bool(e.regulariserMois),
          bool(e.historiqueLoyersDates)};
}

}  // namespace
}  // namespace hotelLocataireDetailScreen

// Replaces the whole set: a field left empty in `e` removes the action that was there. Sheets
// already open adjust their buttons at their next load.
void HotelLocataireDetailScreen::setEntrees(Entrees e) {
  hotelLocataireDetailScreen::entrees() = std::move(e);
}
const HotelLocataireDetailScreen::Entrees& HotelLocataireDetailScreen::entrees() {
  return hotelLocataireDetailScreen::entrees();
}

// The order matters: a QCoro task runs at once up to its first suspension, so _situation, _pile
// and _liste must exist before _load is called.
HotelLocataireDetailScreen::HotelLocataireDetailScreen(Row locataire, QWidget* parent)
    : QWidget(parent), _locataire(std::move(locataire)) {
  setObjectName(QStringLiteral("HotelLocataireDetailScreen"));
  setStyleSheet(hotelLocataireDetailScreen::feuilleStyle());
  auto* racine = disposition::colonne(this, {}, 0);
  QHBoxLayout* droite = nullptr;
  racine->addWidget(barreTitre(this, _clientNom(), &droite));
  auto* situation = bouton::outil(QStringLiteral("PDF"), QStringLiteral("Situation du locataire (PDF)"), this,
                                  QStringLiteral("boutonSituationPdf"));
  situation->setAccessibleName(situation->toolTip());
  situation->setAutoRaise(true);
  // Stays disabled until a load has succeeded, so that the statement is not requested over empty
  // figures.
  situation->setEnabled(false);
  connect(situation, &QToolButton::clicked, this, [this] {
    if (hotelLocataireDetailScreen::entrees().situationClientPdf)
      hotelLocataireDetailScreen::entrees().situationClientPdf(this);
  });
  droite->addWidget(situation);
  _situation = situation;

  // Fills _liste with the layout that _afficher empties and refills, and receives a callback that
  // runs _load again.
  _pile = elementsHotel::pileDefilante(this, QStringLiteral("defileFiche"), 24, 8, &_liste,
                                       [this] { lancerTache(_load(), hotelLocataireDetailScreen::kTache); });
  racine->addWidget(_pile, 1);
  clavier::retour(this);
  lancerTache(_load(), hotelLocataireDetailScreen::kTache);
  // These reloads can start while another is still waiting for its answers; the _demande counter
  // in _load settles which one counts.
  suiviReception::suivre(this,
                         {QStringLiteral("hotel_chambres"), QStringLiteral("hotel_garanties"),
                          QStringLiteral("hotel_locataires"), QStringLiteral("hotel_loyers"),
                          QStringLiteral("hotel_tarifs"), QStringLiteral("compte_tresorerie")},
                         [this] { return _load(); });
}

// This and the getters below read the row given to the constructor, which _load leaves as it is.
QString HotelLocataireDetailScreen::_iu() const { return enTexte::champ(_locataire, "iu"); }
QString HotelLocataireDetailScreen::_clientNom() const { return enTexte::champ(_locataire, "nom"); }
QString HotelLocataireDetailScreen::_clientTel() const { return enTexte::champ(_locataire, "tel"); }
QString HotelLocataireDetailScreen::_devise() const {
  const QVariant d = _locataire.value(QStringLiteral("devise"));
  // Only a missing or null currency becomes FC; an empty string is returned unchanged.
  return d.isNull() || !d.isValid() ? QStringLiteral("FC") : d.toString();
}
double HotelLocataireDetailScreen::_loyerMensuel() const {
  return hotelCalculs::nombre(_locataire.value(QStringLiteral("loyer_mensuel")));
}
// Price of one unit for the deposit's equivalent: the room's rate when it is above zero, otherwise
// the monthly rent. The test is made in centimes, as for the other amounts here, rather than on
// the raw double.
double HotelLocataireDetailScreen::_prixUnite() const {
  return montants::centimes(_prixTarif) > 0 ? _prixTarif : _loyerMensuel();
}
// With a balance of 300, no rate and a rent of 150, the ratio is 300 / 150 = 2, in months. With a
// rate of 50 it is 6, in that rate's own unit.
QString HotelLocataireDetailScreen::_garantieEquiv() const {
  const double u = _prixUnite();
  // Neither rate nor rent: the empty text makes _afficher leave the line out, and the division
  // below never meets a zero.
  if (montants::centimes(u) <= 0) return {};
  // Must follow the same test as _prixUnite, or a ratio computed on the rent would be labelled
  // with the unit of the rate.
  const QString unite = montants::centimes(_prixTarif) > 0 ? _uniteTarif : QStringLiteral("mois");
  return QStringLiteral("≈ ") + loyersMois::ratioTexte(_solde / u) + QLatin1Char(' ') +
         hotelCalculs::motUnite(unite);
}
Rows HotelLocataireDetailScreen::_moisImpayes() const {
  return loyersMois::moisImpayesReels(_locataire, _loyers);
}
// The role is empty until the first load completes, so nobody counts as Admin before then. Letter
// case is ignored.
bool HotelLocataireDetailScreen::_isAdmin() const { return _role.toLower() == QLatin1String("admin"); }

QCoro::Task<> HotelLocataireDetailScreen::_load() {
  // The screen can be closed during any wait. `self` then becomes null, and it has to be tested
  // after each co_await before a member is touched.
  QPointer<HotelLocataireDetailScreen> self(this);
  // Numbers this load. If load 1 is still waiting when load 2 starts, _demande is 2 and load 1
  // gives up at its next comparison, so a late old answer cannot overwrite a newer one.
  const int demande = ++_demande;
  _loading = true;
  // Comes back only at the end of a successful load; after an error the button stays disabled.
  _situation->setEnabled(false);
  // A reload keeps the sheet shown until its answer comes: the ring only while there is none.
  if (!_pile->montreContenu()) _pile->chargement();
  const QString iu = _iu();
  try {
    const double solde = co_await _service.soldeGarantie(iu);
    // `self` is tested first because the second half reads a member, which would be invalid on a
    // destroyed screen.
    if (!self || demande != _demande) co_return;
    Rows garanties = co_await _service.getGaranties(iu);
    if (!self || demande != _demande) co_return;
    Rows loyers = co_await _service.getLoyers(iu);
    if (!self || demande != _demande) co_return;
    // Starting from the values in place means that a failed read, or a room that is not found,
    // keeps the rate of the previous load. On the first load that is "mois" and 0, which sends
    // _prixUnite to the rent.
    QString unite = _uniteTarif;
    double prix = _prixTarif;
    // Without the room or its rate the deposit is counted in months of rent.
    try {
      // The inner try keeps a failure here from failing the whole load: the equivalent is
      // secondary, while the balance, movements and rents are not. Only `self` is tested inside;
      // the request number is compared once after the block, before anything is stored.
      const Rows chambres = co_await _service.getChambres();
      if (!self) co_return;
      const Rows tarifs = co_await _service.getTarifs();
      if (!self) co_return;
      const qint64 idChambre = _locataire.value(QStringLiteral("id_chambre")).toLongLong();
      Row chambre;
      if (idChambre > 0)
        for (const Row& c : chambres)
          if (c.value(QStringLiteral("id")).toLongLong() == idChambre) chambre = c;
      const QString bien = enTexte::champ(_locataire, "bien");
      // Fallback for a tenant whose room id is missing or matches nothing: the description of the
      // property is expected to begin with the room number. With "B4 étage 2", the room numbered
      // "B4" is taken.
      if (chambre.isEmpty() && !bien.isEmpty())
        for (const Row& c : chambres) {
          const QString numero = enTexte::champ(c, "numero");
          // A room without a number has to be skipped, since every string starts with the empty
          // string and it would match any property.
          if (!numero.isEmpty() && bien.startsWith(numero)) {
            chambre = c;
            break;
          }
        }
      if (!chambre.isEmpty()) {
        const Row tarif = loyersMois::tarifDe(chambre, tarifs);
        if (!tarif.isEmpty()) {
          const QString mode = enTexte::champ(tarif, "mode");
          // A rate without a mode is taken as monthly.
          unite = mode.isEmpty() ? QStringLiteral("mois") : mode;
          prix = hotelCalculs::nombre(tarif.value(QStringLiteral("prix")));
        }
      }
    } catch (const std::exception& e) {
      qWarning().noquote() << QStringLiteral("Tarif de la chambre non lu : ") + texteErreur(e);
    }
    if (!self || demande != _demande) co_return;
    QStringList modes;
    try {
      // A failure here only leaves the list empty, and "Cash" takes its place below, so
      // modesPaiement always has an entry to offer.
      modes = co_await PaymentModeService::instance().getPaymentModes(PaymentModeService::enLigne());
    } catch (const std::exception& e) {
      qWarning().noquote() << QStringLiteral("Modes de paiement non lus : ") + texteErreur(e);
    }
    if (!self || demande != _demande) co_return;
    // From here to the end of the try there is no co_await: the members change together, and no
    // other load or click can see half of them updated.
    const QString role = PreferencesStore::instance().texte(QStringLiteral("role"));
    // Read now rather than at the start, to compare the buttons on screen with the actions
    // registered at this moment.
    const QList<bool> actions = hotelLocataireDetailScreen::actionsPresentes();
    // The same figures as those shown: the cards stay, rebuilding them is most of a reload's time.
    const bool memes =
        _pile->montreContenu() && role == _role && montants::centimes(solde) == montants::centimes(_solde) &&
        garanties == _garanties && loyers == _loyers && unite == _uniteTarif &&
        montants::centimes(prix) == montants::centimes(_prixTarif) && actions == _actionsAffichees;
    // The comparison above must stay before these assignments, and before the two moves, which
    // empty the local lists. The payment modes are stored without being compared because the sheet
    // does not display them. Anything new that _afficher shows must join the comparison, or a
    // change to it alone would not appear.
    _role = role;
    _modes = modes.isEmpty() ? QStringList{QStringLiteral("Cash")} : modes;
    _solde = solde;
    _garanties = std::move(garanties);
    _loyers = std::move(loyers);
    _uniteTarif = unite;
    _prixTarif = prix;
    _actionsAffichees = actions;
    _loading = false;
    // Has to come after the assignments, since _afficher reads only members.
    if (!memes) _afficher();
    _situation->setEnabled(bool(hotelLocataireDetailScreen::entrees().situationClientPdf));
    _pile->contenu();
  } catch (const std::exception& e) {
    // The error of an overtaken load is dropped: the newer one decides what is displayed and when
    // _loading ends.
    if (!self || demande != _demande) co_return;
    _loading = false;
    _pile->erreur(texteErreur(e));
  }
}

// Builds one row of the rent history from the month alone; _afficher puts it in the list. The tint
// follows the stored status, not the amounts.
QWidget* HotelLocataireDetailScreen::_ligneLoyer(const Row& m) {
  // A month with payments opens their detail.
  const int n = hotelLocataireDetailScreen::tranches(m);
  // Stays empty for a month without payments, and "tappable" below is then false. Otherwise the
  // lambda holds its own copy of the month, so a reload that replaces _loyers does not affect the
  // click.
  std::function<void()> detail;
  if (n > 0)
    detail = [this, m] {
      if (hotelLocataireDetailScreen::entrees().detailTranches)
        hotelLocataireDetailScreen::entrees().detailTranches(this, m);
    };
  auto* ligne = new CarteTouchable(std::move(detail));
  ligne->setObjectName(QStringLiteral("ligneLoyer"));
  auto* h = disposition::ligne(ligne, {12, 8, 8, 8});
  // Any status other than "paye" or "partiel", an empty one included, is shown in red.
  const QString statut = enTexte::champ(m, "statut");
  const QColor couleur = statut == QLatin1String("paye")      ? hotelLocataireDetailScreen::kVert
                         : statut == QLatin1String("partiel") ? hotelLocataireDetailScreen::kOrange
                                                              : QColor(theme::kRougeErreur);
  QLabel* signe = elementsHotel::texte(QStringLiteral("🧾"), "signeLoyer", ligne);
  signe->setProperty("couleurStatut", couleur.name());
  signe->setFixedSize(32, 32);
  signe->setAlignment(Qt::AlignCenter);
  hotelLocataireDetailScreen::pastille(signe, couleur);
  h->addWidget(signe);
  auto* textes = disposition::colonne(2);
  const QString devise = enTexte::champ(m, "devise");
  const double du = hotelCalculs::nombre(m.value(QStringLiteral("montant_du")));
  const double paye = hotelCalculs::nombre(m.value(QStringLiteral("montant_paye")));
  const double deduit = hotelCalculs::nombre(m.value(QStringLiteral("deduit_garantie")));
  textes->addWidget(elementsHotel::texte(
      enTexte::champ(m, "periode") + QStringLiteral("  ·  ") + libellesCodes::libelleCode(statut),
      "titreLoyer", ligne, nullptr, true));
  QString l1 = QStringLiteral("Dû ") + montants::formatFr(du) + QStringLiteral(" · Payé ") +
               montants::formatMontant(paye, devise);
  // The part taken from the deposit is presented as included in the paid amount. With 100 due, 60
  // paid and 20 from the deposit, the line gives 60 of which 20, and what remains is 100 - 60 =
  // 40: the 20 is not subtracted a second time.
  if (montants::centimes(deduit) > 0) l1 += QStringLiteral(" · dont garantie ") + montants::formatFr(deduit);
  QLabel* sous = elementsHotel::texte(l1, "sousTitreLoyer", ligne);
  sous->setProperty("role", "discret");
  textes->addWidget(sous);
  QStringList l2;
  const QString date = HotelService::fmtDateConso(m.value(QStringLiteral("date_paiement")));
  // A date without any amount paid is not shown as a payment.
  if (montants::centimes(paye) > 0 && !date.isEmpty()) l2 << QStringLiteral("Dernier versement ") + date;
  // Clamped at zero: 120 paid on 100 due gives 0, and the "Reste" part is left out.
  const double reste = std::max(0.0, du - paye);
  if (montants::centimes(reste) > 0) l2 << QStringLiteral("Reste ") + montants::formatMontant(reste, devise);
  // The count appears from two payments on; a single one is already covered by the date of the
  // last payment.
  if (n > 1) l2 << QString::number(n) + QStringLiteral(" versements");
  if (!l2.isEmpty()) {
    QLabel* l = elementsHotel::texte(l2.join(QStringLiteral(" · ")), "detailLoyer", ligne);
    l->setProperty("role", "discret");
    textes->addWidget(l);
  }
  h->addLayout(textes, 1);
  ligne->setProperty("tappable", n > 0);
  // Decided when the row is built. A change of role reaches the sheet because _load compares it
  // and rebuilds the rows.
  if (_isAdmin()) {
    auto* annuler = bouton::outil(QStringLiteral("🗑"), QStringLiteral("Annuler cette échéance"), ligne,
                                  QStringLiteral("boutonAnnulerLoyer"));
    annuler->setAccessibleName(annuler->toolTip());
    annuler->setAutoRaise(true);
    hotelLocataireDetailScreen::colorer(annuler, QColor(theme::kRougeErreur));
    // The month's own identifier, not the tenant's. It is captured by value with the label, as the
    // row may be gone by the time the confirmation is answered.
    const QString iu = enTexte::champ(m, "iu");
    const QString libelle = QStringLiteral("le loyer ") + enTexte::champ(m, "periode");
    connect(annuler, &QToolButton::clicked, this, [this, iu, libelle] {
      lancerTache(_annulerLigne(iu, true, libelle), hotelLocataireDetailScreen::kTache);
    });
    h->addWidget(annuler);
  }
  return ligne;
}

// Builds one deposit movement. The amount is printed as stored, without a sign: the direction
// shows only in the badge and its colour.
QWidget* HotelLocataireDetailScreen::_ligneGarantie(const Row& g) {
  auto* ligne = carte::cadre(nullptr, QStringLiteral("ligneGarantie"));
  auto* h = disposition::ligne(ligne, {12, 8, 8, 8});
  const QString type = enTexte::champ(g, "type");
  // Only "depot" counts as money coming in; every other type gets the minus sign and red.
  const bool depot = type == QLatin1String("depot");
  QLabel* signe = elementsHotel::texte(depot ? QStringLiteral("+") : QStringLiteral("−"), "signeGarantie",
                                       ligne, nullptr, true);
  const QColor c = depot ? hotelLocataireDetailScreen::kVert : QColor(theme::kRougeErreur);
  signe->setProperty("couleurStatut", c.name());
  signe->setFixedSize(32, 32);
  signe->setAlignment(Qt::AlignCenter);
  hotelLocataireDetailScreen::pastille(signe, c);
  h->addWidget(signe);
  auto* textes = disposition::colonne(2);
  textes->addWidget(elementsHotel::texte(
      type + QStringLiteral("  ·  ") +
          montants::formatMontant(hotelCalculs::nombre(g.value(QStringLiteral("montant"))),
                                  enTexte::champ(g, "devise")),
      "titreGarantie", ligne, nullptr, true));
  QLabel* motif = elementsHotel::texte(enTexte::champ(g, "motif"), "motifGarantie", ligne);
  motif->setProperty("role", "discret");
  textes->addWidget(motif);
  h->addLayout(textes, 1);
  if (_isAdmin()) {
    auto* annuler = bouton::outil(QStringLiteral("🗑"), QStringLiteral("Annuler ce mouvement"), ligne,
                                  QStringLiteral("boutonAnnulerGarantie"));
    annuler->setAccessibleName(annuler->toolTip());
    annuler->setAutoRaise(true);
    hotelLocataireDetailScreen::colorer(annuler, QColor(theme::kRougeErreur));
    const QString iu = enTexte::champ(g, "iu");
    const QString libelle = QStringLiteral("le mouvement de garantie (") + type + QLatin1Char(')');
    connect(annuler, &QToolButton::clicked, this, [this, iu, libelle] {
      // `false` sends the cancellation to the deposit movements instead of the rents.
      lancerTache(_annulerLigne(iu, false, libelle), hotelLocataireDetailScreen::kTache);
    });
    h->addWidget(annuler);
  }
  return ligne;
}

// Rebuilds the whole sheet from the members, without waiting for anything. It is called by _load
// alone, after the new values are stored.
void HotelLocataireDetailScreen::_afficher() {
  // Must come first: what follows only appends, so without it each rebuild would add a second
  // sheet under the first.
  elementsHotel::vider(_liste);
  // The widget that carries the list, used as parent for the labels and buttons placed directly in
  // it. The cards are created without a parent and get theirs from addWidget.
  QWidget* contenu = _liste->parentWidget();
  const QString devise = _devise();

  QVBoxLayout* c = nullptr;
  QFrame* fiche = hotelLocataireDetailScreen::nouvelleCarte("carteLocataire", &c);
  const QString bien = enTexte::champ(_locataire, "bien");
  c->addWidget(elementsHotel::texte(bien.isEmpty() ? QStringLiteral("Bien non précisé") : bien, "texteBien",
                                    fiche, nullptr, true));
  const QString tel = _clientTel();
  c->addWidget(elementsHotel::texte(QStringLiteral("Tél : ") + (tel.isEmpty() ? QStringLiteral("-") : tel),
                                    "texteTel", fiche));
  c->addWidget(elementsHotel::texte(
      QStringLiteral("Loyer mensuel : ") + montants::formatMontant(_loyerMensuel(), devise), "texteLoyer",
      fiche));
  c->addWidget(
      elementsHotel::texte(QStringLiteral("Jour d'échéance : ") + enTexte::champ(_locataire, "jour_echeance"),
                           "texteEcheance", fiche));
  QLabel* solde =
      elementsHotel::texte(QStringLiteral("Solde garantie : ") + montants::formatMontant(_solde, devise),
                           "texteSolde", fiche, nullptr, true);
  // A balance of exactly zero is red, like a negative one.
  const QColor couleurSolde =
      montants::centimes(_solde) > 0 ? hotelLocataireDetailScreen::kVert : QColor(theme::kRougeErreur);
  solde->setProperty("couleur", couleurSolde.name());
  hotelLocataireDetailScreen::colorer(solde, couleurSolde);
  c->addWidget(solde);
  const QString equiv = _garantieEquiv();
  if (!equiv.isEmpty())
    c->addWidget(
        elementsHotel::texte(QStringLiteral("Équivalent garantie : ") + equiv, "texteEquivalent", fiche));
  // Computed once for both the warning in the card and the list further down, so the count and the
  // rows agree.
  const Rows impayes = _moisImpayes();
  if (!impayes.isEmpty()) {
    QLabel* alerte = elementsHotel::texte(
        QStringLiteral("⚠ ") + QString::number(impayes.size()) + QStringLiteral(" mois impayé(s)"),
        "texteAlerteImpayes", fiche, nullptr, true);
    hotelLocataireDetailScreen::colorer(alerte, QColor(theme::kRougeErreur));
    c->addWidget(alerte);
  }
  _liste->addWidget(fiche);

  auto* boutons = new QHBoxLayout;
  boutons->addWidget(
      hotelLocataireDetailScreen::boutonAction(QStringLiteral("Loyer"), "boutonLoyer", "primaire", contenu,
                                               &HotelLocataireDetailScreen::Entrees::encaisserLoyer, this));
  boutons->addWidget(hotelLocataireDetailScreen::boutonAction(
      QStringLiteral("Garantie"), "boutonGarantie", "secondaire", contenu,
      &HotelLocataireDetailScreen::Entrees::mouvementGarantie, this));
  _liste->addLayout(boutons);
  _liste->addWidget(hotelLocataireDetailScreen::boutonAction(
      QStringLiteral("Régulariser (cocher les mois payés)"), "boutonRegulariser", "secondaire", contenu,
      &HotelLocataireDetailScreen::Entrees::regulariserMois, this));

  if (!impayes.isEmpty()) {
    QLabel* titre = elementsHotel::texte(
        QStringLiteral("⚠ Mois impayés (") + QString::number(impayes.size()) + QLatin1Char(')'),
        "titreImpayes", contenu, nullptr, true);
    hotelLocataireDetailScreen::colorer(titre, QColor(theme::kRougeErreur));
    _liste->addWidget(titre);
    for (const Row& m : impayes) {
      auto* ligne = carte::cadre(nullptr, QStringLiteral("ligneImpaye"));
      auto* h = disposition::ligne(ligne, {12, 6, 12, 6});
      h->addWidget(elementsHotel::texte(enTexte::champ(m, "periode"), "moisImpaye", ligne), 1);
      QString d = enTexte::champ(m, "devise");
      // A month without a currency of its own is shown in the tenant's.
      if (d.isEmpty()) d = devise;
      // Due minus already paid: 100 due with 30 paid shows 70, so a partly paid month appears with
      // its remainder and not its full rent.
      QLabel* reste = elementsHotel::texte(
          QStringLiteral("Reste ") +
              montants::formatMontant(hotelCalculs::nombre(m.value(QStringLiteral("montant_du"))) -
                                          hotelCalculs::nombre(m.value(QStringLiteral("montant_paye"))),
                                      d),
          "resteImpaye", ligne);
      hotelLocataireDetailScreen::colorer(reste, QColor(theme::kRougeErreur));
      h->addWidget(reste);
      _liste->addWidget(ligne);
    }
  }

  auto* entete = new QHBoxLayout;
  entete->addWidget(elementsHotel::texte(QStringLiteral("Historique des loyers"), "titreHistorique", contenu,
                                         nullptr, true),
                    1);
  auto* filtrer = hotelLocataireDetailScreen::boutonAction(
      QStringLiteral("Filtrer / PDF"), "boutonFiltrerPdf", "discret", contenu,
      &HotelLocataireDetailScreen::Entrees::historiqueLoyersDates, this);
  // Must follow boutonAction, which has just set a minimum height of 44; this button shares its
  // line with a heading.
  filtrer->setMinimumHeight(32);
  entete->addWidget(filtrer);
  _liste->addLayout(entete);
  if (_loyers.isEmpty()) {
    QLabel* vide =
        elementsHotel::texte(QStringLiteral("Aucune échéance enregistrée."), "texteAucuneEcheance", contenu);
    vide->setProperty("role", "discret");
    _liste->addWidget(vide);
  }
  for (const Row& m : _loyers) _liste->addWidget(_ligneLoyer(m));

  _liste->addWidget(elementsHotel::texte(QStringLiteral("Mouvements de garantie"), "titreMouvements", contenu,
                                         nullptr, true));
  if (_garanties.isEmpty()) {
    QLabel* vide = elementsHotel::texte(QStringLiteral("Aucun mouvement."), "texteAucunMouvement", contenu);
    vide->setProperty("role", "discret");
    _liste->addWidget(vide);
  }
  for (const Row& g : _garanties) _liste->addWidget(_ligneGarantie(g));
  // Takes up the spare height so that a short sheet stays packed at the top.
  _liste->addStretch();
}

// The texts are taken by value because the coroutine keeps them across its waits; references could
// outlive the row that was clicked. `mois` chooses the target: true for a rent month, false for a
// deposit movement, `iu` being the identifier of that row.
QCoro::Task<> HotelLocataireDetailScreen::_annulerLigne(QString iu, bool mois, QString libelle) {
  QPointer<HotelLocataireDetailScreen> self(this);
  const bool oui = co_await elementsHotel::confirmer(
      this, QStringLiteral("dialogueAnnulerOperation"), QStringLiteral("Annuler l'opération"),
      QStringLiteral("Annuler ") + libelle + QStringLiteral(" ? (Action réservée à l'Admin.)"),
      QStringLiteral("Non"), QStringLiteral("Oui, annuler"));
  // A refusal leaves everything as it was, without a reload. `self` is tested here because the
  // screen may have closed while the question was open, and _service belongs to it.
  if (!oui || !self) co_return;
  bool fait = false;
  if (mois)
    fait = co_await elementsHotel::ecrire(this, _service.annulerLoyer(iu));
  else
    fait = co_await elementsHotel::ecrire(this, _service.annulerGarantie(iu));
  if (!self) co_return;
  // The notice appears only if the write reports success, but the reload below runs in both cases,
  // so the sheet shows what is actually stored.
  if (fait) Avis::info(QStringLiteral("Opération annulée."), 4000, window());
  // Last statement on purpose: nothing touches the screen after this wait, so no further test of
  // `self` is needed.
  co_await _load();
}

// Not a coroutine itself: the receipt's lines are built during the call, with _solde as it stands
// then, and the task is handed to the caller. After recording a payment, await _load first if the
// receipt is to carry the new balance.
QCoro::Task<> HotelLocataireDetailScreen::_recuLoyer(QString datePaiement, QString periode, QString statut,
                                                     double deduit, double du, double paye, double reste,
                                                     double tranche) {
  return recusLocataires::_recuFormatChoisi(
      this, QStringLiteral("REÇU DE LOYER"), QStringLiteral("recu_loyer"), _locataire,
      recusLocataires::lignesLoyer(_locataire, _solde, datePaiement, periode, statut, deduit, du, paye, reste,
                                   tranche));
}

// Works like _recuLoyer, with the same dependence on the last loaded balance; the title, the file
// name stem and the lines differ.
QCoro::Task<> HotelLocataireDetailScreen::_recuGarantie(QString motif, QString type, double montant) {
  return recusLocataires::_recuFormatChoisi(
      this, QStringLiteral("REÇU — GARANTIE / CAUTION"), QStringLiteral("recu_garantie"), _locataire,
      recusLocataires::lignesGarantie(_locataire, _solde, motif, type, montant));
}
