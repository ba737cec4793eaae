/*
 * Shows one hotel invoice with its balances per currency, its lines and its payments, and lets the
 * user collect an instalment, cancel the invoice or export it. The row given to the constructor is
 * shown in the title at once, then _load replaces it with the stored one and fetches payments,
 * balances and payment modes. _afficher rebuilds both cards from those members and decides which
 * actions remain. _encaisser and _annuler each ask first, write through the service and, when the
 * write succeeds, call _load again, so the screen shows what was stored. Overlapping loads are
 * sorted out by a request number.
 */
#include "secteurs/hotel/hotel_facture_detail_screen.h"

#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/lecteur_nombre.h"
#include "core/libelles_codes.h"
#include "core/montants.h"
#include "core/reglement_du.h"
#include "core/taches.h"
#include "secteurs/hotel/elements_hotel.h"
#include "secteurs/hotel/facture_hotel_pdf.h"
#include "secteurs/hotel/hotel_calculs.h"
#include "tresorerie/payment_mode_service.h"
#include "ui/barre_titre.h"
#include "ui/bouton.h"
#include "ui/carte.h"
#include "ui/champ_bordereau.h"
#include "ui/clavier.h"
#include "ui/dialogue_date.h"
#include "ui/disposition.h"
#include "ui/suivi_reception.h"
#include "ui/surface.h"
#include "ui/theme.h"

namespace hotelFactureDetailScreen {
namespace {
const QString kTache = QStringLiteral("Facture");

// The test is made on the amount in centimes, not on the raw double. A zero or negative balance is
// not open. The same rule sets the colour of a balance, the presence of the collect button and the
// currencies offered in the sheet, so these three agree.
bool ouvert(double solde) { return montants::centimes(solde) > 0; }

// A row: the text on the left, the amount on the right.
QWidget* rangee(const QString& gauche, const QString& droite, const char* nom, QWidget* parent) {
  // The label takes the free width and may wrap, while the amount stays on one line at the right.
  auto* w = surface::fond(parent, "transparent", QString::fromLatin1(nom));
  auto* l = disposition::ligne(w, {0, 2, 0, 2});
  l->addWidget(elementsHotel::texte(gauche, "libelleLigne", w), 1);
  auto* m = elementsHotel::texte(droite, "montantLigne", w);
  m->setWordWrap(false);
  m->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  l->addWidget(m);
  return w;
}

// The card is made without a parent: the caller must add it to a layout, which then gives it an
// owner. Its inner column comes back through the second argument.
QFrame* nouvelleCarte(const char* nom, QVBoxLayout** colonne) {
  auto* c = carte::cadre(nullptr, QString::fromLatin1(nom));
  auto* l = disposition::colonne(c, {14, 10, 14, 10}, 4);
  *colonne = l;
  return c;
}
}  // namespace
}  // namespace hotelFactureDetailScreen

HotelFactureDetailScreen::HotelFactureDetailScreen(Row facture, QWidget* parent)
    : QWidget(parent), _f(std::move(facture)) {
  setObjectName(QStringLiteral("HotelFactureDetailScreen"));
  auto* racine = disposition::colonne(this, {}, 0);
  QHBoxLayout* droite = nullptr;
  QFrame* barre =
      barreTitre(this, QStringLiteral("Facture ") + enTexte::champ(_f, "numero"), &droite, QSize(30, 30));
  racine->addWidget(barre);
  // The label is looked up by its object name and may not be found, which is why _afficher tests
  // it before use.
  _titre = barre->findChild<QLabel*>(QStringLiteral("titreEcran"));
  QToolButton* menuBouton = boutonMenu(barre, QStringLiteral("boutonMenuFacture"));
  // The button has no action of its own, so a press opens the menu directly.
  menuBouton->setPopupMode(QToolButton::InstantPopup);
  // setMenu does not take ownership; the parent given here is what frees the menu with its button.
  auto* menu = new QMenu(menuBouton);
  menu->setObjectName(QStringLiteral("menuFacture"));
  QAction* a4 = menu->addAction(QStringLiteral("Imprimer A4"));
  a4->setObjectName(QStringLiteral("actionImprimerA4"));
  QAction* ticket = menu->addAction(QStringLiteral("Reçu thermique"));
  ticket->setObjectName(QStringLiteral("actionRecuThermique"));
  // Kept as a member because _afficher hides it on a cancelled invoice.
  _annulerAction = menu->addAction(QStringLiteral("Annuler la facture"));
  _annulerAction->setObjectName(QStringLiteral("actionAnnulerFacture"));
  connect(a4, &QAction::triggered, this, [this] { _exporter(false); });
  connect(ticket, &QAction::triggered, this, [this] { _exporter(true); });
  connect(_annulerAction, &QAction::triggered, this,
          [this] { lancerTache(_annuler(), hotelFactureDetailScreen::kTache); });
  menuBouton->setMenu(menu);
  droite->addWidget(menuBouton);

  // The call also fills _contenu, the layout that _afficher empties and refills. The callback runs
  // _load again.
  _pile = elementsHotel::pileDefilante(this, QStringLiteral("defileFacture"), 88, 8, &_contenu,
                                       [this] { lancerTache(_load(), hotelFactureDetailScreen::kTache); });
  racine->addWidget(_pile, 1);

  // This button is in no layout: it floats over the scrolling content and _placer sets its size
  // and position. It stays hidden until a load has shown that something is left to collect.
  _encaisserBouton =
      bouton::simple(QStringLiteral("💳  Encaisser"), this, "succes", QStringLiteral("boutonEncaisser"));
  _encaisserBouton->setAccessibleName(QStringLiteral("Encaisser"));
  _encaisserBouton->setProperty("forme", "pilule");
  _encaisserBouton->setMinimumHeight(48);
  _encaisserBouton->hide();
  connect(_encaisserBouton, &QPushButton::clicked, this,
          [this] { lancerTache(_encaisser(), hotelFactureDetailScreen::kTache); });

  clavier::retour(this);
  clavier::actionPrincipale(this, _encaisserBouton);
  clavier::premierFocus(this, menuBouton);
  // Parsing the row already in hand gives _exporter its lines even before the first load has
  // ended.
  _parseLignes();
  // The load comes after the pile and the button are built, because it uses both before its first
  // wait.
  lancerTache(_load(), hotelFactureDetailScreen::kTache);
  suiviReception::suivre(this,
                         {QStringLiteral("hotel_factures"), QStringLiteral("hotel_paiements"),
                          QStringLiteral("compte_tresorerie")},
                         [this] { return _load(); });
}

// An invoice without a currency is taken to be in "FC". The lines of the detail that carry no
// currency of their own fall back on this value.
QString HotelFactureDetailScreen::_devise() const {
  const QString d = enTexte::champ(_f, "devise");
  return d.isEmpty() ? QStringLiteral("FC") : d;
}

// Paid means that no currency has an open balance: USD at 0 with FC at 500 is not paid. An empty
// list answers no, so missing figures are not taken for a settled invoice.
bool HotelFactureDetailScreen::_toutPaye() const {
  if (_figures.soldes.isEmpty()) return false;
  for (const auto& [d, v] : _figures.soldes)
    if (hotelFactureDetailScreen::ouvert(v)) return false;
  return true;
}

// Empty text, text that isn't valid JSON and JSON that isn't an array all leave the list empty,
// without an error.
void HotelFactureDetailScreen::_parseLignes() {
  _lignes.clear();
  QString texte = enTexte::champ(_f, "lignes_json");
  if (texte.isEmpty()) texte = QStringLiteral("[]");
  const QJsonDocument doc = QJsonDocument::fromJson(texte.toUtf8());
  if (!doc.isArray()) return;
  // The lines are gathered apart and moved in at the end, so that an early return leaves _lignes
  // empty rather than half filled.
  Rows lignes;
  for (const QJsonValue& v : doc.array()) {
    // One line that is no object and the detail shows none of them.
    if (!v.isObject()) return;
    lignes << v.toObject().toVariantMap();
  }
  _lignes = std::move(lignes);
}

// The results of the four waits stay in local variables until the last has answered and the
// request number is checked. The screen thus never mixes figures from two loads, and after a
// failure the members keep their former values.
QCoro::Task<> HotelFactureDetailScreen::_load() {
  QPointer<HotelFactureDetailScreen> self(this);
  const int demande = ++_demande;
  _loading = true;
  _pile->chargement();
  _encaisserBouton->hide();
  try {
    const QString iu = enTexte::champ(_f, "iu");
    // If the list does not hold this invoice, the row already known is kept.
    Row f = _f;
    const Rows factures = co_await _service.getFactures();
    for (const Row& r : factures)
      if (enTexte::champ(r, "iu") == iu) f = r;
    Rows paiements = co_await _service.getPaiements(iu);
    // The balances are asked for with the row just found, so the search through the list has to
    // come first.
    SoldesFactureHotel figures = co_await _service.soldesFacture(f);
    QStringList modes =
        co_await PaymentModeService::instance().getPaymentModes(PaymentModeService::enLigne());
    // Either the screen is gone or a newer load has started; in both cases this result is dropped.
    if (!self || demande != _demande) co_return;
    // _parseLignes reads _f, so the row must be replaced before it runs.
    _f = f;
    _parseLignes();
    _paiements = std::move(paiements);
    _figures = std::move(figures);
    // The collection sheet needs at least one mode to offer, hence "Cash" when the service returns
    // none.
    _modes = modes.isEmpty() ? QStringList{QStringLiteral("Cash")} : modes;
    _loading = false;
    _afficher();
    _pile->contenu();
  } catch (const std::exception& e) {
    if (!self || demande != _demande) co_return;
    // The collect button was hidden at the start and only _afficher shows it again, so no payment
    // can be started from the error view.
    _pile->erreur(texteErreur(e));
  }
}

// Everything is rebuilt from the members each time, after the old content is removed, so nothing
// here has to be updated in place. It is called by _load once the members are all set.
void HotelFactureDetailScreen::_afficher() {
  elementsHotel::vider(_contenu);
  if (_titre) _titre->setText(QStringLiteral("Facture ") + enTexte::champ(_f, "numero"));
  const QString statut = enTexte::champ(_f, "statut");
  QVBoxLayout* c = nullptr;
  QFrame* resume = hotelFactureDetailScreen::nouvelleCarte("carteResume", &c);
  c->addWidget(elementsHotel::texte(enTexte::champ(_f, "client_nom"), "texteClient", resume, nullptr, true));
  c->addWidget(elementsHotel::texte(QStringLiteral("Statut : ") + libellesCodes::libelleCode(statut),
                                    "texteStatut", resume, "discret"));
  for (const auto& [d, v] : _figures.totaux)
    c->addWidget(elementsHotel::texte(
        QStringLiteral("Total ") + d + QStringLiteral(" : ") + montants::formatMontant(v, d), "texteTotal",
        resume));
  // Currencies in which nothing was paid are left out here, whereas the balances below are all
  // listed, even at 0.
  for (const auto& [d, v] : _figures.payes)
    if (montants::centimes(v) > 0)
      c->addWidget(elementsHotel::texte(
          QStringLiteral("Payé ") + d + QStringLiteral(" : ") + montants::formatMontant(v, d), "textePaye",
          resume));
  for (const auto& [d, v] : _figures.soldes) {
    QLabel* l = elementsHotel::texte(
        QStringLiteral("Solde ") + d + QStringLiteral(" : ") + montants::formatMontant(v, d), "texteSolde",
        resume, nullptr, true);
    // The property only marks the label; the colour comes from the style sheet that _teintes sets
    // at the end, once all the labels exist.
    l->setProperty("teinte", hotelFactureDetailScreen::ouvert(v) ? "ouvert" : "regle");
    c->addWidget(l);
  }
  _contenu->addWidget(resume);

  QFrame* detail = hotelFactureDetailScreen::nouvelleCarte("carteDetail", &c);
  c->addWidget(elementsHotel::texte(QStringLiteral("Détail"), "titreDetail", detail, "sous-titre"));
  for (const Row& l : _lignes) {
    // The currency of the line comes first, then that of the invoice, then "FC".
    QString d = enTexte::champ(l, "devise");
    if (d.isEmpty()) d = _devise();
    c->addWidget(hotelFactureDetailScreen::rangee(
        enTexte::champ(l, "libelle"),
        montants::formatMontant(hotelCalculs::nombre(l.value(QStringLiteral("montant"))), d), "ligneFacture",
        detail));
  }
  auto* filet = surface::cadre(detail, "separateur");
  filet->setFrameShape(QFrame::HLine);
  c->addSpacing(6);
  c->addWidget(filet);
  c->addWidget(
      elementsHotel::texte(QStringLiteral("Encaissements"), "titreEncaissements", detail, "sous-titre"));
  if (_paiements.isEmpty())
    c->addWidget(elementsHotel::texte(QStringLiteral("Aucun encaissement."), "texteAucunEncaissement", detail,
                                      "discret"));
  for (const Row& p : _paiements) {
    auto* w = surface::fond(detail, "transparent", QStringLiteral("ligneEncaissement"));
    auto* l = disposition::ligne(w, {0, 4, 0, 4});
    l->addWidget(elementsHotel::texte(QStringLiteral("✔"), "iconeEncaissement", w, "succes"), 0,
                 Qt::AlignTop);
    auto* textes = disposition::colonne(1);
    QString devise = enTexte::champ(p, "devise");
    textes->addWidget(elementsHotel::texte(
        montants::formatMontant(hotelCalculs::nombre(p.value(QStringLiteral("montant"))), devise) +
            QStringLiteral(" · ") + enTexte::champ(p, "mode_paiement"),
        "titreEncaissement", w, nullptr, true));
    // Keeps what stands before the "T" of the timestamp, that is the day without the time. Text
    // with no "T" is shown whole.
    QString sous = enTexte::champ(p, "date_paiement").section(QLatin1Char('T'), 0, 0);
    if (const QString note = enTexte::champ(p, "note"); !note.isEmpty()) sous += QStringLiteral(" · ") + note;
    textes->addWidget(elementsHotel::texte(sous, "sousTitreEncaissement", w, "discret"));
    l->addLayout(textes, 1);
    c->addWidget(w);
  }
  _contenu->addWidget(detail);
  // The stretch takes the spare height, which keeps the cards at the top.
  _contenu->addStretch();

  // A cancelled invoice can be neither cancelled again nor collected. Otherwise cancelling stays
  // possible even when all is paid, while the collect button goes away.
  const bool annulee = statut == QLatin1String("annulee");
  _annulerAction->setVisible(!annulee);
  _encaisserBouton->setVisible(!annulee && !_toutPaye());
  _teintes();
  _placer();
}

// The colours are written into the sheet as fixed values, so it has to be set again whenever the
// theme changes.
void HotelFactureDetailScreen::_teintes() {
  const theme::Couleurs& c = theme::couleurs();
  setStyleSheet(
      QStringLiteral("QLabel[teinte=\"regle\"] { color: %1; } QLabel[teinte=\"ouvert\"] { color: %2; }")
          .arg(c.succes.name(), c.attention.name()));
}

void HotelFactureDetailScreen::changeEvent(QEvent* e) {
  QWidget::changeEvent(e);
  // The balance colours follow the theme.
  if (e->type() == QEvent::PaletteChange) _teintes();
}

// Places the floating button 20 from the right and bottom edges. In an 800 by 600 screen, a button
// of 150 by 48 goes to x = 630, y = 532.
void HotelFactureDetailScreen::_placer() {
  // The style must be applied before measuring, or the size would be computed without its font and
  // padding.
  _encaisserBouton->ensurePolished();
  _encaisserBouton->adjustSize();
  // A minimum width from the text itself: a text 90 wide gives 90 + 52 + 8 = 150, and a narrower
  // button is widened to that.
  const int large = _encaisserBouton->fontMetrics().horizontalAdvance(_encaisserBouton->text()) + 2 * 26 + 8;
  if (_encaisserBouton->width() < large) _encaisserBouton->resize(large, _encaisserBouton->height());
  _encaisserBouton->move(width() - _encaisserBouton->width() - 20,
                         height() - _encaisserBouton->height() - 20);
  // Without a layout the button could end up under the scrolling area, so it is brought to the
  // front.
  _encaisserBouton->raise();
}

void HotelFactureDetailScreen::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  _placer();
}

void HotelFactureDetailScreen::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // Placed once more when control is back in the event loop, after the work of showing is done.
  // With this screen as context, the call is dropped if the screen is destroyed first.
  QTimer::singleShot(0, this, [this] { _placer(); });
}

// Collects one instalment in one currency. The sheet stays open until its own checks accept the
// amount; then the fields are copied, the sheet is released, the payment is written and the
// invoice is loaded again.
QCoro::Task<> HotelFactureDetailScreen::_encaisser() {
  QPointer<HotelFactureDetailScreen> self(this);
  QList<QPair<QString, double>> ouvertes;
  for (const auto& [d, v] : _figures.soldes)
    if (hotelFactureDetailScreen::ouvert(v)) ouvertes.append({d, v});
  // Nothing is open in any currency, so no sheet is shown.
  if (ouvertes.isEmpty()) co_return;

  QVBoxLayout* col = nullptr;
  // A guarded pointer, because the sheet may be destroyed during the wait below.
  QPointer<QDialog> d = elementsHotel::feuille(this, QStringLiteral("feuilleEncaisser"),
                                               QStringLiteral("Encaisser une tranche"), &col);
  auto* reste = elementsHotel::texte(QString(), "texteSoldeRestant", d, "discret");
  col->addWidget(reste);
  QComboBox* devises = nullptr;
  // With a single open currency there is nothing to choose, and devises stays null. Each item
  // shows the balance but carries the bare currency code as data.
  if (ouvertes.size() >= 2) {
    devises = new QComboBox(d);
    devises->setObjectName(QStringLiteral("choixDevise"));
    devises->setFocusPolicy(Qt::StrongFocus);
    for (const auto& [dv, v] : ouvertes)
      devises->addItem(dv + QStringLiteral(" · solde ") + montants::formatFr(v), dv);
    col->addWidget(elementsHotel::avecLibelle(QStringLiteral("Devise à encaisser"), devises, d));
  }
  auto* montant = new QLineEdit(d);
  montant->setObjectName(QStringLiteral("champMontant"));
  montant->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  QWidget* blocMontant = elementsHotel::avecLibelle(QString(), montant, d);
  // The label is created empty and found again here, since its text names the currency and changes
  // with the choice.
  auto* libelleMontant = blocMontant->findChild<QLabel*>();
  col->addWidget(blocMontant);
  auto* erreur = elementsHotel::texte(QString(), "erreurSaisie", d, "erreur-champ");
  erreur->hide();
  col->addWidget(erreur);
  auto* mode = new QComboBox(d);
  mode->setObjectName(QStringLiteral("choixMode"));
  mode->setFocusPolicy(Qt::StrongFocus);
  mode->addItems(_modes);
  // indexOf gives -1 when "Cash" is missing, and max turns that into 0, the first mode.
  mode->setCurrentIndex(std::max(0, int(_modes.indexOf(QStringLiteral("Cash")))));
  col->addWidget(elementsHotel::avecLibelle(QStringLiteral("Mode de paiement"), mode, d));
  auto* bordereau = new ChampBordereau(true, true, d);
  bordereau->setObjectName(QStringLiteral("champBordereau"));
  // The signal connected next fires only on a change, so the mode already selected has to be
  // passed on by hand.
  bordereau->setMode(mode->currentText());
  connect(mode, &QComboBox::currentTextChanged, bordereau, &ChampBordereau::setMode);
  col->addWidget(bordereau);
  auto* note = new QLineEdit(d);
  note->setObjectName(QStringLiteral("champNote"));
  col->addWidget(elementsHotel::avecLibelle(QStringLiteral("Note"), note, d));
  auto* bouton = bouton::simple(QStringLiteral("💳  Encaisser"), d, "succes",
                                QStringLiteral("boutonEncaisserTranche"), 44);
  col->addWidget(bouton);

  // The choice is shared by the chooser, the prefill and the check on the button. Each lambda
  // holds a copy of the pointer, so all see the same currency.
  auto devise = std::make_shared<QString>(ouvertes.first().first);
  // Proposes the whole balance of the chosen currency, which the user may lower to pay a part.
  // Changing currency overwrites the amount typed.
  const std::function<void()> preset = [devise, ouvertes, reste, montant, libelleMontant] {
    double v = 0;
    for (const auto& [dv, s] : ouvertes)
      if (dv == *devise) v = s;
    reste->setText(QStringLiteral("Solde restant (") + *devise + QStringLiteral(") : ") +
                   montants::formatMontant(v, *devise));
    montant->setText(montants::formatFr(v));
    if (libelleMontant)
      libelleMontant->setText(QStringLiteral("Montant reçu (") + *devise + QStringLiteral(") *"));
  };
  preset();
  if (devises)
    connect(devises, &QComboBox::currentIndexChanged, d, [devises, devise, preset](int i) {
      *devise = devises->itemData(i).toString();
      preset();
    });
  // A payment is above 0; any refusal is said with its reason.
  lecteurNombre::ReglesMontant regles;
  regles.nonNul = true;
  // Two checks in turn: the text must read as an amount under the rules, then that amount is
  // checked against the balance of the chosen currency. The second runs only if the first gave a
  // value. A refusal shows its message and leaves the sheet open with its fields intact.
  connect(bouton, &QPushButton::clicked, d, [d, montant, erreur, regles, devise, ouvertes] {
    const lecteurNombre::MontantSaisi v =
        lecteurNombre::montant(montant->text(), QStringLiteral("Montant reçu"), regles);
    double solde = 0;
    for (const auto& [dv, s] : ouvertes)
      if (dv == *devise) solde = s;
    QString refus = v.refus;
    if (v) try {
        // A refusal arrives here as an exception; it is turned into text so that both checks end
        // in the same label.
        reglementDu::verifier(*v, solde, *devise, reglementDu::Exces::refuse);
      } catch (const ErreurMeruva& e) {
        refus = e.message();
      }
    if (!refus.isEmpty()) {
      erreur->setText(refus);
      erreur->show();
      return;
    }
    d->accept();
  });
  clavier::actionPrincipale(d, bouton);
  clavier::premierFocus(d, montant);
  elementsHotel::ouvrir(d, this);
  const bool oui = co_await dialogueDate::attendreOuvert(d) == QDialog::Accepted;
  if (!d) co_return;
  // The fields belong to the sheet, so they are copied before it is deleted. The 0 stands in for
  // unreadable text, which can only remain here if the sheet was dismissed, and then nothing is
  // written.
  const double x =
      lecteurNombre::montant(montant->text(), QStringLiteral("Montant reçu"), regles).valeur.value_or(0);
  const QString m = mode->currentText().isEmpty() ? QStringLiteral("Cash") : mode->currentText();
  const QString n = note->text().trimmed();
  const QString ref = bordereau->numero();
  const QString dv = *devise;
  // Released before the tests that follow, so that a dismissed sheet is freed too.
  d->deleteLater();
  if (!oui || !self) co_return;
  const bool fait = co_await elementsHotel::ecrire(this, _service.encaisser(dv, _f, m, n, ref, x));
  // If the write did not succeed, the screen keeps its present figures and no load is started.
  if (self && fait) co_await _load();
}

// Cancels only after a yes in the confirmation. The reload then brings back the stored status,
// from which _afficher decides which actions to hide.
QCoro::Task<> HotelFactureDetailScreen::_annuler() {
  QPointer<HotelFactureDetailScreen> self(this);
  const bool oui = co_await elementsHotel::confirmer(
      this, QStringLiteral("dialogueAnnulerFacture"), QStringLiteral("Annuler la facture"),
      QStringLiteral("Annuler cette facture ?"), QStringLiteral("Non"), QStringLiteral("Oui"));
  if (!oui || !self) co_return;
  const bool fait = co_await elementsHotel::ecrire(this, _service.annulerFacture(enTexte::champ(_f, "iu")));
  if (self && fait) co_await _load();
}

// Exports the row, lines and balances held at that moment, without loading again. False is the A4
// format and true the thermal receipt; the string returned is the exporter's own.
QString HotelFactureDetailScreen::_exporter(bool thermique) {
  return factureHotelPdf::exporter(this, {_f, _lignes, _figures}, thermique);
}
