/*
 * Lists a client's unpaid credit invoices with totals per currency, takes repayments on them and
 * makes the receipt. _load() fills the members and montrer() redraws from them. _encaisser() gets
 * the input from feuille(), then calls _appliquerPaiement() directly or, for mobile money, hands
 * it to the payment page as a callback. _appliquerPaiement() keeps the reference and the pending
 * payment until the service accepts, so a retry goes out under the same reference; after that it
 * reloads, which must come before the receipt because _recuPaiement() prints the rows now held.
 */
#include "clients/credit_factures_screen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "clients/credit_documents.h"
#include "clients/ecran_credit.h"
#include "clients/elements_credit.h"
#include "clients/feuilles_clients.h"
#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "impression/rapport_genere.h"
#include "impression/service_impression.h"
#include "paiements/action_paiement_mobile.h"
#include "ui/anneau.h"
#include "ui/attente_page.h"
#include "ui/barre_message.h"
#include "ui/bouton.h"
#include "ui/clavier.h"
#include "ui/dialogue_date.h"
#include "ui/disposition.h"
#include "ui/erreur_champ.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/police.h"
#include "ui/suivi_reception.h"
#include "ui/surface.h"

namespace ec = elementsCredit;

namespace creditFacturesScreen {
namespace {
// The order is that of the list on screen, and the first entry is the one preselected.
const QStringList kModes{QStringLiteral("Cash"),         QStringLiteral("MPESA"),
                         QStringLiteral("Orange Money"), QStringLiteral("Airtel Money"),
                         QStringLiteral("AfriMoney"),    QStringLiteral("Banque")};
// A mode found here goes through the mobile payment page; any other is recorded at once. The texts
// must match those of kModes exactly, or a mobile mode would be recorded without being collected.
const QStringList kModesMobiles{QStringLiteral("MPESA"), QStringLiteral("Orange Money"),
                                QStringLiteral("Airtel Money"), QStringLiteral("AfriMoney")};
}  // namespace
}  // namespace creditFacturesScreen

namespace {
// A repayment is a sum received: above zero.
lecteurNombre::ReglesMontant reglesEncaissementCredit() {
  // The form's button and _encaisser() both use these rules, so an amount that the form accepts is
  // read the same way afterwards.
  lecteurNombre::ReglesMontant r;
  r.nonNul = true;
  return r;
}
}  // namespace

namespace creditFacturesScreen {
namespace {
// A card the user opens by click, Enter or Space.
class Carte : public QFrame {
 public:
  // The action is held by the card, so whatever it captures must stay valid as long as the card
  // does. The strong focus policy lets the Tab key reach the card, which the key handler needs.
  Carte(QWidget* parent, std::function<void()> action) : QFrame(parent), _action(std::move(action)) {
    setProperty("role", "carte");
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
  }

 protected:
  void mouseReleaseEvent(QMouseEvent* e) override {
    QFrame::mouseReleaseEvent(e);
    // Releasing outside the card cancels, as on a button. The action comes last, after the base
    // class has finished with the event.
    if (rect().contains(e->position().toPoint())) _action();
  }
  // Keys that open the card stop here; the others go to the base class, so the screen's own
  // shortcuts still receive them.
  void keyPressEvent(QKeyEvent* e) override {
    if (e->key() == Qt::Key_Space || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
      _action();
      return;
    }
    QFrame::keyPressEvent(e);
  }

 private:
  std::function<void()> _action;
};

// Runs once the gateway confirmed: a failure stays on the credit screen with its retry, so the
// gateway is never asked twice for one payment.
QCoro::Task<bool> apresPaiementMobile(QPointer<CreditFacturesScreen> ecran, QString mode, QString devise,
                                      QString cible, double montant) {
  if (!ecran) co_return false;
  // The result is dropped on purpose of the flow: true goes back even when recording failed, and
  // false means the screen was gone before anything was tried.
  co_await ecran->_appliquerPaiement(mode, devise, cible, montant);
  co_return true;
}

// A key that is missing or not numeric gives 0.
double nombre(const Row& r, const char* cle) {
  return lecteurNombre::valeur(r.value(QLatin1String(cle))).value_or(0);
}

QCoro::Task<> reessayerPaiement(QPointer<CreditFacturesScreen> ecran,
                                CreditFacturesScreen::PaiementEnAttente p) {
  // The reference in p is not passed on. _appliquerPaiement() finds it in _reference, which is
  // cleared on success alone. The parameters are by value, so the retry does not depend on the
  // banner's function staying in place.
  if (ecran) co_await ecran->_appliquerPaiement(p.mode, p.devise, p.cible, p.montant);
}

// These keys are the ones CreditFactureDetailScreen reads in its constructor; a key renamed on one
// side would silently give an empty text or false.
QVariantMap argsDetail(const QString& facture, const QString& client, bool admin) {
  return {{QStringLiteral("facture"), facture},
          {QStringLiteral("client"), client},
          {QStringLiteral("administrateur"), admin}};
}

// An invoice as the client reads it: in its own currency where the credit service gives it.
Row enDeviseDeVente(const Row& f) {
  // Replaces total, paye and reste with their "_vente" values, and the currency with them. A row
  // of 28000 FC holding total_vente 10 and devise_vente USD comes out as 10 USD. It works on a
  // copy, so _lignes keeps the original amounts, and a row without devise_vente passes unchanged.
  if (!f.contains(QStringLiteral("devise_vente"))) return f;
  Row v = f;
  for (const char* cle : {"total", "paye", "reste"})
    v[QLatin1String(cle)] = f.value(QLatin1String(cle) + QStringLiteral("_vente"));
  v[QStringLiteral("devise")] = f.value(QStringLiteral("devise_vente"));
  return v;
}

QHBoxLayout* ligneMontant(QWidget* parent, const QString& libelle, const QString& devise, double montant,
                          const char* role = nullptr) {
  auto* l = new QHBoxLayout;
  // The parameter has the same name as the namespace, yet this compiles: a name in front of :: is
  // looked up among namespaces and types, not variables.
  l->addWidget(libelle::simple(libelle, parent));
  l->addStretch(1);
  auto* v = libelle::simple(montants::formatMontant(montant, devise), parent, role);
  // Builds the object name from the label without spaces and the currency: "Reste à payer" in USD
  // gives "montantResteàpayerUSD". The label is copied first because remove() changes the string
  // it is called on.
  v->setObjectName(QStringLiteral("montant") + QString(libelle).remove(QLatin1Char(' ')) + devise);
  l->addWidget(v);
  return l;
}
}  // namespace
}  // namespace creditFacturesScreen

// The two pill buttons belong to no layout: they float over the list and placerBoutons() sets
// their geometry. They exist before _load() is called, as a QCoro task starts running at once and
// the load ends by showing or hiding them.
CreditFacturesScreen::CreditFacturesScreen(const QVariantMap& args, QWidget* parent)
    : QWidget(parent),
      _client(args.value(QStringLiteral("client")).toString()),
      _telephone(args.value(QStringLiteral("telephone")).toString()),
      _ouvrirEncaissement(args.value(QStringLiteral("ouvrirEncaissement")).toBool()) {
  setObjectName(QStringLiteral("CreditFacturesScreen"));
  auto* racine = disposition::colonne(this, {}, 0);
  racine->addWidget(ec::barre(this, QStringLiteral("Dette · ") + _client, nullptr));

  const ec::BandeauErreur bandeau = ec::bandeauErreur(this);
  _bandeauErreur = bandeau.cadre;
  _texteErreur = bandeau.texte;
  connect(bandeau.reessayer, &QPushButton::clicked, this, [this] {
    // Hides the banner before the retry, so that a new failure can show it again. With no retry
    // set, the button just closes the banner.
    _bandeauErreur->hide();
    if (_reessayer) _reessayer();
  });
  racine->addWidget(_bandeauErreur);

  _pile = ec::pileChargement(this, &_conteneur, 120);
  racine->addWidget(_pile, 1);

  _imprimer =
      bouton::simple(QStringLiteral("🖨  Imprimer"), this, "secondaire", QStringLiteral("imprimerRecu"));
  _imprimer->setProperty("forme", "pilule");
  _imprimer->setMinimumHeight(44);
  // Offers the receipt already made, byte for byte, without building it again from rows that may
  // have changed since.
  connect(_imprimer, &QPushButton::clicked, this,
          [this] { lancerTache(_showPdfOptionsBytes(_dernierRecu), QStringLiteral("Reçu de dette")); });
  _imprimer->hide();
  _encaisserBouton =
      bouton::simple(QStringLiteral("💳  Encaisser"), this, "primaire", QStringLiteral("encaisser"));
  _encaisserBouton->setProperty("forme", "pilule");
  _encaisserBouton->setMinimumHeight(48);
  connect(_encaisserBouton, &QPushButton::clicked, this,
          [this] { lancerTache(_encaisser(), QStringLiteral("Encaissement de dette")); });
  _encaisserBouton->hide();

  clavier::premierFocus(this, _encaisserBouton);
  clavier::actionPrincipale(this, _encaisserBouton);
  clavier::retour(this);
  lancerTache(_load(), QStringLiteral("Dette client"));
  suiviReception::suivre(this,
                         {QStringLiteral("clients"), QStringLiteral("ventes"), QStringLiteral("journaliers")},
                         [this] { return _load(); });
}

CreditFacturesScreen::~CreditFacturesScreen() = default;

void CreditFacturesScreen::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  placerBoutons();
}

// Stacks the visible buttons upwards from the bottom right. In a screen 800 high, Encaisser (48)
// spans 732 to 780, and 12 above it Imprimer (44) starts at 676. The height is taken from
// minimumHeight(), so a button must have one set. Call this after each change of visibility.
void CreditFacturesScreen::placerBoutons() {
  int bas = height() - 20;
  for (QPushButton* b : {_encaisserBouton, _imprimer}) {
    // isHidden() tells whether the button was hidden explicitly. isVisible() would be false for
    // both as long as the window itself is not shown.
    if (b->isHidden()) continue;
    b->adjustSize();
    const QSize t(std::max(150, b->sizeHint().width() + 24), b->minimumHeight());
    b->setGeometry(width() - t.width() - 20, bas - t.height(), t.width(), t.height());
    // Keeps the button above the page stack, its sibling, which would otherwise be able to cover
    // it.
    b->raise();
    bas -= t.height() + 12;
  }
}

// Sets the message and its retry together, so the button does not repeat an earlier operation. An
// empty function is allowed and leaves a banner that can merely be closed.
void CreditFacturesScreen::montrerErreur(const QString& texte, std::function<void()> reessayer) {
  _erreur = texte;
  _texteErreur->setText(texte);
  _reessayer = std::move(reessayer);
  _bandeauErreur->show();
}

QCoro::Task<> CreditFacturesScreen::_load() {
  QPointer<CreditFacturesScreen> self(this);
  // When loads overlap, the latest one wins: an older one finds a different number after its wait
  // and leaves without changing anything.
  const int generation = ++_generation;
  _chargement = true;
  if (!_charge) _pile->setCurrentIndex(0);
  Rows factures;
  Row situation;
  try {
    // Runs before the two reads so that they follow the recalculation of the client's figures.
    co_await _credit.recalculerCacheClient(_client);
    if (!self) co_return;
    factures = co_await _credit.facturesNonSoldees(_client);
    if (!self) co_return;
    situation = co_await _credit.situationClient(_client);
  } catch (const std::exception& e) {
    if (!self || generation != _generation) co_return;
    // What was shown stays; nothing of a partial load replaces it.
    _chargement = false;
    // Back to the content if a load has succeeded before; otherwise the page for a failed first
    // load.
    _pile->setCurrentIndex(_charge ? 1 : 2);
    montrerErreur(texteErreur(e), [this] { lancerTache(_load(), QStringLiteral("Dette client")); });
    Q_EMIT charge();
    co_return;
  }
  if (!self || generation != _generation) co_return;
  // The client's overall balance is compared with the sum of the open invoices. What the balance
  // holds beyond them is debt that has no invoice.
  const double restant = lecteurNombre::champ(situation, "restant");
  double somme = 0;
  for (const Row& f : std::as_const(factures)) somme += lecteurNombre::champ(f, "reste");
  Rows lignes = factures;
  // Differences up to 50 centimes are taken as rounding. With 100.00 owed and 99.60 on invoices
  // the gap is 40 and nothing is added; with 99.40 it is 60, and a line with a rest of 0.60
  // appears. The legacy flag marks it as having no detail page.
  if (montants::centimes(restant) - montants::centimes(somme) > 50)
    lignes << Row{{QStringLiteral("facture"), CreditService::kDetteAnterieure},
                  {QStringLiteral("total"), lecteurNombre::champ(situation, "montant")},
                  {QStringLiteral("paye"), lecteurNombre::champ(situation, "paye")},
                  {QStringLiteral("reste"), restant - somme},
                  {QStringLiteral("devise"), enTexte::champ(situation, "devise")},
                  {QStringLiteral("date"), QString()},
                  {QStringLiteral("legacy"), true}};
  // Sums per currency, since amounts in different currencies cannot be added. _devises keeps the
  // order in which they first appear, and the three slots hold total, paid and rest, the order
  // montrer() reads them in.
  _devises.clear();
  _totaux.clear();
  for (const Row& ligne : std::as_const(lignes)) {
    const Row l = creditFacturesScreen::enDeviseDeVente(ligne);
    const QString d = enTexte::champ(l, "devise");
    if (!_totaux.contains(d)) _devises << d;
    auto& t = _totaux[d];
    t[0] += lecteurNombre::champ(l, "total");
    t[1] += lecteurNombre::champ(l, "paye");
    t[2] += lecteurNombre::champ(l, "reste");
  }
  _pivot = _credit.pivotCourant();
  _admin = PreferencesStore::instance().texte(QStringLiteral("role")) == QLatin1String("Admin");
  _lignes = lignes;
  // Takes the larger of the two figures: a balance of 100 against invoices adding up to 120 gives
  // 120, the amount then proposed in the form.
  _totalDette = std::max(restant, somme);
  _chargement = false;
  _charge = true;
  // A pending payment keeps its banner, with its reference and its retry, through a successful
  // reload. Clearing it here would take away the user's way to send that payment again.
  if (!_enAttente) {
    _erreur.clear();
    _bandeauErreur->hide();
  }
  montrer();
  Q_EMIT charge();
  // Opens the form on arrival when the page was asked to, once, and provided there is something to
  // pay. The flag is set before the timer, so a second load cannot open another form. The zero
  // delay lets this load finish first, and the timer is dropped if the screen is destroyed.
  if (_ouvrirEncaissement && !_encaissementOuvert && !_lignes.isEmpty()) {
    _encaissementOuvert = true;
    QTimer::singleShot(0, this,
                       [this] { lancerTache(_encaisser(), QStringLiteral("Encaissement de dette")); });
  }
}

// The currency of the first row as stored, not the selling currency shown on its card. Empty when
// there are no rows.
QString CreditFacturesScreen::_dev() const {
  return _lignes.isEmpty() ? QString() : enTexte::champ(_lignes.first(), "devise");
}

// Redraws the whole list from the members. The buttons are handled last, because their visibility
// depends on the rows and on the last receipt, and their position on that visibility.
void CreditFacturesScreen::montrer() {
  QVBoxLayout* l = ecranCredit::renouvelerContenu(_conteneur, _contenu);

  auto* nombre = libelle::simple(
      QString::number(_lignes.size()) + QStringLiteral(" facture(s) non soldée(s)"), _contenu, "sous-titre");
  nombre->setObjectName(QStringLiteral("nombreFactures"));
  l->addWidget(nombre);
  auto* boites = disposition::ligne(10);
  for (const QString& d : std::as_const(_devises)) {
    // The entry exists for every currency listed, since _load() fills both containers together.
    const auto& t = _totaux[d];
    auto* b = surface::cadre(_contenu, "etat", QStringLiteral("devise") + d);
    b->setProperty("genre", montants::centimes(t[2]) > 0 ? "erreur" : "succes");
    b->setMinimumWidth(220);
    auto* lb = disposition::colonne(b, {12, 10, 12, 10});
    auto* titre = libelle::simple(QStringLiteral("Devise ") + d, b, "etat-texte");
    lb->addWidget(titre);
    lb->addLayout(creditFacturesScreen::ligneMontant(b, QStringLiteral("Total dû"), d, t[0]));
    lb->addLayout(creditFacturesScreen::ligneMontant(b, QStringLiteral("Payé"), d, t[1]));
    auto* filet = new QFrame(b);
    filet->setFrameShape(QFrame::HLine);
    lb->addWidget(filet);
    lb->addLayout(creditFacturesScreen::ligneMontant(b, QStringLiteral("Reste à payer"), d, t[2],
                                                     montants::centimes(t[2]) > 0 ? "erreur" : "succes"));
    boites->addWidget(b);
  }
  boites->addStretch(1);
  l->addLayout(boites);

  if (_lignes.isEmpty()) {
    auto* vide = libelle::simple(QStringLiteral("Aucune facture non soldée."), _contenu, "discret");
    vide->setObjectName(QStringLiteral("aucuneFacture"));
    vide->setAlignment(Qt::AlignCenter);
    vide->setMinimumHeight(160);
    l->addWidget(vide);
  }
  for (const Row& ligne : std::as_const(_lignes)) {
    const Row r = creditFacturesScreen::enDeviseDeVente(ligne);
    const bool anterieure = r.value(QStringLiteral("legacy")).toBool();
    const QString facture = enTexte::champ(r, "facture");
    // The number and the flag are captured by value: the rows they come from are replaced at the
    // next load.
    auto* c = new creditFacturesScreen::Carte(_contenu, [this, anterieure, facture] {
      // The older debt is a line made up by _load(), with no invoice behind it, so it explains
      // itself instead of opening a page.
      if (anterieure) {
        BarreMessage::montrer(
            this,
            QStringLiteral("Dette antérieure à la mise à jour : sans détail par article. Elle "
                           "reste payable via « Encaisser »."),
            4000);
        return;
      }
      lancerTache(ouvrirFacture(facture), QStringLiteral("Détail de facture"));
    });
    c->setObjectName(anterieure ? QStringLiteral("carteDetteAnterieure") : QStringLiteral("carteFacture"));
    c->setAccessibleName(QStringLiteral("Facture ") + facture);
    auto* lc = disposition::ligne(c, {14, 10, 14, 10});
    auto* textes = disposition::colonne(2);
    auto* titre = libelle::simple(QStringLiteral("Facture ") + facture, c);
    police::gras(titre);
    textes->addWidget(titre);
    // Keeps the day, which stands before the "T" of the stored date; a date without a "T" is left
    // whole, and the older debt has none at all.
    const QString date = enTexte::champ(r, "date").section(QLatin1Char('T'), 0, 0);
    const QString d = enTexte::champ(r, "devise");
    textes->addWidget(libelle::simple(
        date + QLatin1Char('\n') + QStringLiteral("Total ") +
            montants::formatFr(lecteurNombre::champ(r, "total"), 2) + QStringLiteral(" · Payé ") +
            montants::formatFr(lecteurNombre::champ(r, "paye"), 2) + QStringLiteral(" · Reste ") +
            montants::formatMontant(lecteurNombre::champ(r, "reste"), d),
        c, "discret"));
    lc->addLayout(textes, 1);
    lc->addWidget(libelle::simple(anterieure ? QStringLiteral("🕘") : QStringLiteral("›"), c, "accent"));
    l->addWidget(c);
  }
  l->addStretch(1);
  _conteneur->addWidget(_contenu);
  _pile->setCurrentIndex(1);
  _imprimer->setVisible(!_dernierRecu.isEmpty());
  _encaisserBouton->setVisible(!_lignes.isEmpty());
  placerBoutons();
}

QCoro::Task<> CreditFacturesScreen::ouvrirFacture(QString facture) {
  QPointer<CreditFacturesScreen> self(this);
  co_await attentePage::pousserEtAttendre(Navigateur::de(this), QStringLiteral("CreditFactureDetailScreen"),
                                          creditFacturesScreen::argsDetail(facture, _client, _admin));
  if (!self) co_return;
  // An article may have been taken back on the detail page, which changes what is owed, so the
  // list is read again on return.
  co_await _load();
}

// Shows the payment form and gives back what was entered, or nothing if it was dismissed or the
// screen went away. The amount stays text here; _encaisser() turns it into a number.
QCoro::Task<std::optional<CreditFacturesScreen::Saisie>> CreditFacturesScreen::feuille() {
  QPointer<CreditFacturesScreen> self(this);
  QVBoxLayout* l = nullptr;
  // Its fields are read once it has closed.
  QPointer<QDialog> d = feuillesClients::feuille(this, QStringLiteral("feuilleEncaissement"), &l, false);
  d->setWindowTitle(QStringLiteral("Encaisser un paiement"));
  QWidget* corps = l->parentWidget();

  l->addWidget(libelle::simple(QStringLiteral("Encaisser un paiement"), corps, "titre"));
  auto* dette = libelle::simple(
      QStringLiteral("Dette totale : ") + montants::formatFr(_totalDette, 2) + QLatin1Char(' ') + _dev(),
      corps, "sous-titre");
  dette->setObjectName(QStringLiteral("detteTotale"));
  l->addWidget(dette);

  l->addWidget(libelle::simple(QStringLiteral("Montant reçu *"), corps));
  // Proposes the whole debt, so a full settlement needs no typing.
  auto* montant = new QLineEdit(montants::formatFr(_totalDette, 2), corps);
  montant->setObjectName(QStringLiteral("montantRecu"));
  montant->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  l->addWidget(montant);

  l->addWidget(libelle::simple(QStringLiteral("Devise reçue"), corps));
  auto* devise = new QComboBox(corps);
  devise->setObjectName(QStringLiteral("deviseRecue"));
  // The pivot comes first and is therefore preselected; the usual currencies follow without a
  // duplicate. A pivot of USD gives USD, FC, FCFA.
  QStringList devises{_pivot};
  for (const QString& c : {QStringLiteral("FC"), QStringLiteral("USD"), QStringLiteral("FCFA")})
    if (!devises.contains(c)) devises << c;
  devise->addItems(devises);
  l->addWidget(devise);
  auto* note = libelle::simple(
      QStringLiteral("Sera converti au taux courant vers ") + _pivot + QStringLiteral(" avant imputation."),
      corps, "discret");
  note->setObjectName(QStringLiteral("noteConversion"));
  note->setWordWrap(true);
  note->hide();
  l->addWidget(note);
  // The note starts hidden because the pivot is selected at that point, and appears for any other
  // currency. The pivot is copied into the handler, so a reload during input does not change the
  // comparison.
  connect(devise, &QComboBox::currentTextChanged, note,
          [note, pivot = _pivot](const QString& t) { note->setVisible(t != pivot); });

  l->addWidget(libelle::simple(QStringLiteral("Mode de paiement"), corps));
  auto* mode = new QComboBox(corps);
  mode->setObjectName(QStringLiteral("modePaiement"));
  mode->addItems(creditFacturesScreen::kModes);
  l->addWidget(mode);

  auto* ancienne = new QCheckBox(QStringLiteral("Régler la plus ancienne d'abord"), corps);
  ancienne->setObjectName(QStringLiteral("plusAncienne"));
  ancienne->setChecked(true);
  l->addWidget(ancienne);
  l->addWidget(libelle::simple(QStringLiteral("Le trop-perçu passe automatiquement à la facture suivante."),
                               corps, "petit"));
  auto* libelleCible = libelle::simple(QStringLiteral("Facture à régler"), corps);
  auto* cible = new QComboBox(corps);
  cible->setObjectName(QStringLiteral("factureARegler"));
  // The invoice number is also stored as the item's data, and that is what is read at the end, so
  // the wording of the label can change freely.
  for (const Row& r : std::as_const(_lignes))
    cible->addItem(enTexte::champ(r, "facture") + QStringLiteral(" · reste ") +
                       montants::formatFr(lecteurNombre::champ(r, "reste"), 2),
                   enTexte::champ(r, "facture"));
  libelleCible->hide();
  cible->hide();
  l->addWidget(libelleCible);
  l->addWidget(cible);
  connect(ancienne, &QCheckBox::toggled, d, [libelleCible, cible](bool oui) {
    libelleCible->setVisible(!oui);
    cible->setVisible(!oui);
  });

  auto* encaisser = bouton::simple(QStringLiteral("Encaisser"), corps, "primaire",
                                   QStringLiteral("confirmerEncaissement"), 44);
  l->addSpacing(6);
  l->addWidget(encaisser);
  // The form stays open until the amount can be read and is above zero.
  connect(encaisser, &QPushButton::clicked, d, [d, montant] {
    if (erreurChamp::lireMontant(montant, QStringLiteral("Montant reçu"), reglesEncaissementCredit()))
      d->accept();
  });
  clavier::premierFocus(d, montant);
  clavier::actionPrincipale(d, encaisser);

  if (QWidget* f = window()) {
    // Places the form at the bottom centre of the window, at most 560 wide and 90% of its height.
    // In a window of 1000 by 800 it is 560 wide, starts 220 from the left and is at most 720 high.
    // Two extra rows are counted because the hidden invoice list does not enter the size hint.
    const int largeur = std::min(f->width(), 560);
    // Room for the invoice list that the switch may show.
    const int hauteur =
        std::min(corps->sizeHint().height() + 40 + 2 * cible->sizeHint().height() + 16, f->height() * 9 / 10);
    d->setGeometry(QRect(f->mapToGlobal(QPoint((f->width() - largeur) / 2, f->height() - hauteur)),
                         QSize(largeur, hauteur)));
  }
  const int reponse = co_await dialogueDate::attendre(d);
  // Both conditions come before the fields are read: the fields belong to the form, and the form
  // to this screen.
  if (reponse != QDialog::Accepted || !self) co_return std::nullopt;
  co_return Saisie{montant->text(), devise->currentText(), mode->currentText(),
                   cible->currentData().toString(), ancienne->isChecked()};
}

// Runs one repayment from the form to the service. Without rows there is nothing to settle, so no
// form is shown.
QCoro::Task<> CreditFacturesScreen::_encaisser() {
  QPointer<CreditFacturesScreen> self(this);
  if (_lignes.isEmpty()) co_return;
  const std::optional<Saisie> s = co_await feuille();
  if (!self || !s) co_return;
  const lecteurNombre::MontantSaisi lu =
      lecteurNombre::montant(s->montant, QStringLiteral("Montant reçu"), reglesEncaissementCredit());
  if (!lu) co_return;
  const double montant = *lu;
  // An empty target stands for "oldest first". The list has a current entry even while hidden, so
  // the choice has to come from the box and not from s->cible.
  const QString cible = s->plusAncienne ? QString() : s->cible;
  const QString recue = s->devise;
  if (creditFacturesScreen::kModesMobiles.contains(s->mode)) {
    const QString mode = s->mode;
    // The gateway collects what was typed; the debt falls by its value in the pivot.
    const ActionPaiementMobile action = [self, mode, recue, cible, montant](double, QString) {
      return creditFacturesScreen::apresPaiementMobile(self, mode, recue, cible, montant);
    };
    const QVariantMap args{
        {QStringLiteral("modePaiement"), mode},
        {QStringLiteral("nomClient"), _client},
        {QStringLiteral("telephone"), _telephone},
        {QStringLiteral("montant"), montant},
        {QStringLiteral("libelle"), QStringLiteral("Paiement dette")},
        {QStringLiteral("dateOperation"), horloge::maintenant().date().toString(formatsDate::kJourStocke)},
        {QStringLiteral("remise"), QStringLiteral("0")},
        {QStringLiteral("devise"), s->devise},
        {QStringLiteral("ouvrirRecu"), false},
        {QStringLiteral("parking"), false},
        {QStringLiteral("onFinalize"), QVariant::fromValue(action)}};
    if (auto* nav = Navigateur::de(this)) nav->push(QStringLiteral("PaiementMobileScreen"), args);
    // Nothing is recorded at this point: for a mobile mode that is left to the action handed over
    // above.
    co_return;
  }
  co_await _appliquerPaiement(s->mode, recue, cible, montant);
}

// Sends one payment to the service, then reloads and reports. It returns false when the service
// refused or failed, and true once the payment went through, even if the screen has gone
// meanwhile.
QCoro::Task<bool> CreditFacturesScreen::_appliquerPaiement(QString mode, QString devise, QString cible,
                                                           double montant) {
  QPointer<CreditFacturesScreen> self(this);
  // A reference is made when none is left over from a failed attempt. It is "JCR", the time in
  // milliseconds and a number from 1000 to 9999, the upper bound of bounded() being excluded.
  if (_reference.isEmpty())
    _reference = QStringLiteral("JCR") + QString::number(horloge::epochMs()) +
                 QString::number(QRandomGenerator::global()->bounded(1000, 10000));
  // Noted before the request goes out, so that a reload finishing in the meantime knows that a
  // payment is under way.
  _enAttente = PaiementEnAttente{mode, devise, cible, _reference, montant};
  _erreur.clear();
  Row resultat;
  try {
    resultat = co_await _credit.payer(_client, devise, cible, mode, _reference, montant);
  } catch (const std::exception& e) {
    if (!self) co_return false;
    // The banner's function keeps its own copy, so the retry repeats the values of the failed
    // payment.
    const PaiementEnAttente p = *_enAttente;
    montrerErreur(QStringLiteral("Paiement non enregistré : ") + texteErreur(e) + QStringLiteral(" (") +
                      montants::formatMontant(p.montant, p.devise) + QStringLiteral(", ") + p.mode +
                      QStringLiteral(", réf. ") + p.reference + QLatin1Char(')'),
                  [this, p] {
                    lancerTache(creditFacturesScreen::reessayerPaiement(this, p),
                                QStringLiteral("Encaissement de dette"));
                  });
    co_return false;
  }
  // The screen may be gone once the payment returns: the server is asked before the local write.
  if (!self) co_return true;
  // Cleared after success alone: the next payment then gets a new reference. The pending payment
  // must be gone before _load() below, which otherwise would leave the old error text in place.
  _reference.clear();
  _enAttente.reset();
  _bandeauErreur->hide();
  const double alloue = creditFacturesScreen::nombre(resultat, "alloue");
  const double nonAlloue = creditFacturesScreen::nombre(resultat, "reste_non_alloue");
  // What was received, in its currency; a server that does not say it counts in the pivot.
  const bool enRecu = resultat.contains(QStringLiteral("alloue_recu"));
  // With 10 USD received on a pivot of FC, the message gives 10 USD and then its FC value in
  // brackets. When the server does not state the received amount, recue equals the pivot and the
  // brackets are left out.
  const QString recue = enRecu ? enTexte::champOu(resultat, "devise_recue", devise) : _pivot;
  const double alloueRecu = enRecu ? creditFacturesScreen::nombre(resultat, "alloue_recu") : alloue;
  const double nonAlloueRecu =
      enRecu ? creditFacturesScreen::nombre(resultat, "reste_non_alloue_recu") : nonAlloue;
  // Copied before the reload, which may change _pivot, while the allocated amount was counted in
  // the pivot of the payment.
  const QString pivot = _pivot;
  co_await _load();
  if (!self) co_return true;
  QString texte = QStringLiteral("Affecté : ") + montants::formatMontant(alloueRecu, recue);
  if (recue != pivot)
    texte += QStringLiteral(" (") + montants::formatMontant(alloue, pivot) + QLatin1Char(')');
  if (montants::centimes(nonAlloueRecu) > 0)
    texte +=
        QStringLiteral("\nNon affecté (dette soldée) : ") + montants::formatMontant(nonAlloueRecu, recue);
  auto* boite = new QMessageBox(QMessageBox::Information, QStringLiteral("Paiement enregistré"), texte,
                                QMessageBox::NoButton, this);
  boite->setObjectName(QStringLiteral("paiementEnregistre"));
  boite->setTextFormat(Qt::PlainText);
  // The box deletes itself on closing. It is opened without blocking, so this coroutine returns
  // while the message is still on screen, and the receipt button works through its own captured
  // copies.
  boite->setAttribute(Qt::WA_DeleteOnClose);
  boite->addButton(QStringLiteral("Fermer"), QMessageBox::RejectRole)
      ->setObjectName(QStringLiteral("fermer"));
  auto* recu = boite->addButton(QStringLiteral("Reçu"), QMessageBox::AcceptRole);
  recu->setObjectName(QStringLiteral("recu"));
  connect(recu, &QPushButton::clicked, this, [this, mode, recue, alloueRecu] {
    lancerTache(_recuPaiement(mode, recue, alloueRecu), QStringLiteral("Reçu de dette"));
  });
  boite->open();
  co_return true;
}

// Builds the receipt from the rows held when the button is clicked. The reload done after the
// payment has already updated them, so they show what is still owed.
QCoro::Task<> CreditFacturesScreen::_recuPaiement(QString mode, QString devise, double montant) {
  RecuDetteDoc r;
  ecranCredit::enteteDocument(r.entreprise, r.succursale, r.agent, r.date);
  r.client = _client;
  r.montant = montant;
  r.devise = devise;
  r.mode = mode;
  r.lignes = _lignes;
  QByteArray pdf;
  try {
    pdf = pdfRecuDette(r);
  } catch (const std::exception& e) {
    // No retry is given: the payment is already recorded, and what failed is the making of its
    // receipt.
    montrerErreur(texteErreur(e), {});
    co_return;
  }
  co_await _showPdfOptionsBytes(pdf);
}

QCoro::Task<> CreditFacturesScreen::_showPdfOptionsBytes(QByteArray pdf) {
  QPointer<CreditFacturesScreen> self(this);
  if (pdf.isEmpty()) co_return;
  // Kept in memory so that the Imprimer button can offer it again. The button appears now, before
  // the dialog, and stays available if the user dismisses it.
  _dernierRecu = pdf;
  _imprimer->show();
  placerBoutons();
  const QString prefixe = QStringLiteral("recu_dette");
  const QString chemin = rapportGenere::ecrireCopieTravail(pdf, prefixe);
  _dernierFichierRecu = chemin;
  const int choix = co_await ec::choisir(this, QStringLiteral("dialogueRecuGenere"),
                                         QStringLiteral("Reçu généré"), ec::actionsDocument(false));
  if (!self) co_return;
  // The positions are those of actionsDocument(false): 0 opens, 1 prints, 2 shares, 3 saves.
  // Opening comes first here, unlike on the invoice page.
  switch (choix) {
    case 0:
      if (!chemin.isEmpty()) ec::ouvrirLecteur(this, chemin);
      break;
    case 1:
      try {
        co_await ServiceImpression::instance().dialogue(constructeurPdfCredit(pdf), prefixe,
                                                        FormatPdf::rouleau(largeurRouleauCredit(), 6));
      } catch (const std::exception& e) {
        // A printing failure is logged and goes no further; the receipt stays available through
        // the button.
        qWarning().noquote() << QStringLiteral("Impression reçu de dette: ") + texteErreur(e);
      }
      break;
    case 2:
      ec::partager(this, chemin, prefixe);
      break;
    case 3: {
      const QString copie = ec::sauvegarder(pdf, prefixe);
      // An empty path means nothing was saved, so there is no copy to open.
      if (!copie.isEmpty() && self) ec::ouvrirLecteur(this, copie);
      break;
    }
    default:
      break;
  }
}
