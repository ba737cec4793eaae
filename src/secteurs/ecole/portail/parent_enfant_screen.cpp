/*
 * Shows one learner to a parent in three tabs: the school fees, the attendance over a period and a
 * card with a QR code. The fees and the attendance follow one pattern: a coroutine raises a
 * loading flag, redraws, awaits the portal's answer, stores rows or a failure message, then
 * redraws from that stored state. Redrawing replaces the whole view of a tab, so a theme change or
 * a new answer goes through the same path. The card is built once in the constructor from the
 * learner object and is not redrawn. Payments start either from a fee's card or from a list of
 * payable fees, meet in one method that fills the payment sheet, and reload the fees through its
 * callback.
 */
#include "secteurs/ecole/portail/parent_enfant_screen.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/monnaie.h"
#include "core/montants.h"
#include "core/taches.h"
#include "impression/codes_barres_pdf.h"
#include "secteurs/ecole/portail/frais_payment.h"
#include "secteurs/ecole/portail/portail_parent_client.h"
#include "secteurs/ecole/portail/portail_vues.h"
#include "ui/anneau.h"
#include "ui/bouton.h"
#include "ui/carte.h"
#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/dialogue_date.h"
#include "ui/disposition.h"
#include "ui/feuille_bas.h"
#include "ui/navigateur.h"
#include "ui/police.h"
#include "ui/surface.h"
#include "ui/theme.h"
#include "ui/voile.h"

namespace {
// The sheet's colours, lighter on the dark theme so that they keep their contrast.
QString teinteEnfant(const char* clair, const char* sombre) {
  // The theme is read at the moment of the call and the result is a plain hex string. Once it is
  // written into a style sheet it no longer follows the theme, which is why the tabs are rebuilt
  // when the theme changes.
  return QString::fromLatin1(theme::estSombre() ? sombre : clair);
}
QString vertEnfant() { return teinteEnfant("#388E3C", "#81C784"); }
QString orangeEnfant() { return teinteEnfant("#EF6C00", "#FFB74D"); }
QString grisBleuEnfant() { return teinteEnfant("#607D8B", "#B0BEC5"); }
QString violetEnfant() { return teinteEnfant("#9575CD", "#B39DDB"); }

QLabel* grasEnfant(const QString& t, const char* nom = nullptr) {
  auto* l = portailVues::texte(t, nom);
  police::gras(l);
  return l;
}

// The former view leaves at once: nothing of it stays visible or findable until it is deleted.
void retirerVueEnfant(QWidget* vue) {
  // A null view is accepted: the first redraw has no former view to remove.
  if (!vue) return;
  vue->hide();
  vue->setParent(nullptr);
  // Deletion has to be deferred. Picking a year in the combo box starts a load, which redraws at
  // once and retires the view holding that same combo box while its signal is still being
  // delivered; a direct delete would destroy the sender under its own handler.
  vue->deleteLater();
}

// Equal stretches above and below keep the widget in the middle of the height left to it. The
// result has no parent, so the caller must put it in a layout.
QWidget* centreEnfant(QWidget* w) {
  auto* v = new QWidget;
  auto* l = new QVBoxLayout(v);
  l->addStretch();
  l->addWidget(w, 0, Qt::AlignCenter);
  l->addStretch();
  return v;
}

QWidget* attenteEnfant(const char* nom) {
  auto* b = portailVues::chargement(nom);
  return centreEnfant(b);
}

// The matricule's QR, black on a white rounded square.
class QrEnfant : public QWidget {
 public:
  explicit QrEnfant(const QString& donnees) {
    setObjectName(QStringLiteral("qrMatricule"));
    // The side is 154: a code of 130 with a white margin of 12 on each side. The rectangle in
    // paintEvent repeats these figures, so they must change together.
    setFixedSize(130 + 24, 130 + 24);
    try {
      // Encoding happens once here and painting only replays the shapes. Without a matricule
      // nothing is encoded and the square stays white.
      if (!donnees.isEmpty()) _dessin = encoderCode(SymboleCode::qr, donnees, CorrectionQr::L);
    } catch (...) {
      // An encoding error must not leave this constructor, since the card is built inside the
      // screen's own constructor and the whole screen would fail with it. An empty drawing takes
      // the place of the code.
      _dessin = {};
    }
  }
  bool vide() const { return _dessin.formes.isEmpty(); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRoundedRect(rect(), 12, 12);
    // The white square is already painted at this point, so the card keeps its layout even when
    // there is no code to draw.
    if (vide()) return;
    p.setBrush(Qt::black);
    dessinerCodePdf(p, _dessin, QRectF(12, 12, 130, 130), true);
  }

 private:
  DessinCode _dessin;
};
}  // namespace

// Builds the bar and the tabs, then draws the two changing tabs from their starting state. The
// requests wait for the first display, so constructing the screen sends nothing.
ParentEnfantScreen::ParentEnfantScreen(const QString& telephone, const QString& idm, const QString& ecole,
                                       const QJsonObject& enfant, QWidget* parent)
    : QWidget(parent), _telephone(telephone), _idm(idm), _ecole(ecole), _enfant(enfant) {
  setObjectName(QStringLiteral("ParentEnfantScreen"));
  const QDate aujourdhui = horloge::maintenant().date();
  // The attendance period starts as the current month up to today: opened on the 17th, it runs
  // from the 1st to the 17th. Both ends must be set before the first redessinerPresences, which
  // prints them in the period button.
  _debut = QDate(aujourdhui.year(), aujourdhui.month(), 1);
  _fin = aujourdhui;
  auto* racine = disposition::colonne(this, {}, 0);
  QHBoxLayout* droite = nullptr;
  racine->addWidget(portailVues::barre(this, _nom(), 30, &droite));
  auto* parcours =
      bouton::simple(QStringLiteral("Parcours"), nullptr, "secondaire", QStringLiteral("parcours"));
  parcours->setToolTip(QStringLiteral("Parcours (toutes les années)"));
  parcours->setAutoDefault(false);
  connect(parcours, &QPushButton::clicked, this, [this] { ouvrir(QStringLiteral("ParentParcoursScreen")); });
  droite->addWidget(parcours);
  auto* rafraichir = portailVues::boutonRafraichir(this, droite);
  rafraichir->setToolTip(QStringLiteral("Rafraîchir"));
  connect(rafraichir, &QAbstractButton::clicked, this, &ParentEnfantScreen::toutCharger);

  _onglets = new QTabWidget;
  _onglets->setObjectName(QStringLiteral("onglets"));
  _onglets->setDocumentMode(true);
  // The two pages are lasting containers with an empty layout; redrawing swaps the single view
  // inside them. The tabs therefore keep their place and the selected tab does not change during a
  // reload.
  _fraisPage = new QWidget;
  new QVBoxLayout(_fraisPage);
  _fraisPage->layout()->setContentsMargins(0, 0, 0, 0);
  _presencePage = new QWidget;
  new QVBoxLayout(_presencePage);
  _presencePage->layout()->setContentsMargins(0, 0, 0, 0);
  _onglets->addTab(_fraisPage, QStringLiteral("Frais"));
  _onglets->addTab(_presencePage, QStringLiteral("Présence"));
  _onglets->addTab(_carteTab(), QStringLiteral("Carte"));
  racine->addWidget(_onglets, 1);
  portailVues::auPremierAffichage(this, [this] { toutCharger(); });
  // The tinted figures follow the theme.
  portailVues::suivreTheme(this, [this] {
    redessinerFrais();
    redessinerPresences();
  });
  clavier::retour(this);
  // These calls need the pages and their layouts created above, so they must stay after them.
  redessinerFrais();
  redessinerPresences();
}

// The fallback serves the title bar and the payment sheet. The card tab reads the name directly
// and leaves it blank when it is missing.
QString ParentEnfantScreen::_nom() const {
  const QString n = portail::texte(_enfant, QStringLiteral("nom_complet"));
  return n.isEmpty() ? QStringLiteral("Apprenant") : n;
}

QString ParentEnfantScreen::_matricule() const {
  return portail::texte(_enfant, QStringLiteral("matricule"));
}

// Both loads run side by side. Each has its own counter, loading flag and message, so a failure of
// one leaves the other tab usable.
void ParentEnfantScreen::toutCharger() {
  lancerTache(_loadSituation(), QStringLiteral("situation d'un enfant"));
  lancerTache(_loadPresences(), QStringLiteral("présences d'un enfant"));
}

// Pushes a page with the same four arguments whichever page is asked for. Nothing happens when the
// screen is not inside a navigator.
void ParentEnfantScreen::ouvrir(const QString& page) {
  if (auto* nav = Navigateur::de(this))
    nav->push(page, {{QStringLiteral("telephone"), _telephone},
                     {QStringLiteral("idm"), _idm},
                     {QStringLiteral("ecole"), _ecole},
                     {QStringLiteral("enfant"), _enfant.toVariantMap()}});
}

// Turns a fee row into figures, and is the one place where the cards and the totals get them. A
// missing `du` or `paye` counts as 0, while `plein` stays unset so that the card can tell a
// missing full price from a price of 0.
ParentEnfantScreen::ChiffresFrais ParentEnfantScreen::chiffres(const QJsonObject& f) {
  ChiffresFrais c;
  auto lire = [&f](const char* cle) -> std::optional<double> {
    return SuiviPaiementFrais::nombre(f.value(QString::fromLatin1(cle)));
  };
  c.du = lire("du").value_or(0);
  c.paye = lire("paye").value_or(0);
  // The server's `solde` wins over the subtraction. With `du` 100, `paye` 40 and no `solde`, the
  // rest is 60; with a `solde` of 55 in the same row, it is 55.
  c.reste = lire("solde").value_or(c.du - c.paye);
  c.plein = lire("plein");
  // The comparison is made in cents, so a tiny remainder of floating-point arithmetic does not by
  // itself decide that a fee is unpaid. An overpaid fee, with a rest of -5 for example, counts as
  // settled too.
  c.regle = montants::centimes(c.reste) <= 0;
  return c;
}

// Loads the fees of the chosen year. The rows, the list of years and the current year are replaced
// together on success; on failure they keep their former values and the message is shown in place
// of the tab's content.
QCoro::Task<> ParentEnfantScreen::_loadSituation() {
  // The screen can be closed while the answer is awaited. The guarded pointer becomes null then,
  // and it has to be tested before any member is read.
  QPointer<ParentEnfantScreen> self(this);
  // Say request 1 is waiting when another year is picked: request 2 raises the counter to 2.
  // Answer 1 then finds 1 against 2 and leaves without touching anything, the loading flag
  // included, so the spinner stays until answer 2.
  const quint64 demande = ++_demandeSituation;
  _situationLoading = true;
  _situationMessage.clear();
  redessinerFrais();
  const ReponsePortail r = co_await PortailParentClient::connecte(
      QStringLiteral("get_situation_frais"), _telephone,
      portail::champs(QStringLiteral("idm"), _idm, QStringLiteral("matricule"), _matricule()) +
          portail::champs(QStringLiteral("annee"), _annee));
  // Only the latest request's answer counts: a slower one for an earlier year is dropped.
  if (!self || demande != _demandeSituation) co_return;
  // An answer that succeeds but holds no usable `data` takes the same path as a failed one.
  const auto data = r.succes() ? portail::objets(r.objet, QStringLiteral("data")) : std::nullopt;
  if (data) {
    _frais = *data;
    _annees.clear();
    for (const QJsonValue& a : r.objet.value(QStringLiteral("annees")).toArray())
      _annees << (a.isString() ? a.toString() : serveur::texte(a));
    // The year named by the answer replaces the one that was asked for, so the selector shows the
    // year the rows belong to. If the key is absent, the requested year stays.
    if (r.objet.contains(QStringLiteral("annee"))) _annee = portail::texte(r.objet, QStringLiteral("annee"));
    // The selector finds its current entry by looking the year up in this list. With the year "B"
    // and the list "A", the list becomes "B", "A"; without this the selector would show its
    // placeholder although a year is in force.
    if (!_annee.isEmpty() && !_annees.contains(_annee)) _annees.prepend(_annee);
  } else {
    _situationMessage = r.messageEchec();
  }
  _situationLoading = false;
  redessinerFrais();
}

// Same course as the fees, with a counter of its own: a new period drops the answer still awaited
// for the former one, but does not disturb a fee request.
QCoro::Task<> ParentEnfantScreen::_loadPresences() {
  QPointer<ParentEnfantScreen> self(this);
  const quint64 demande = ++_demandePresences;
  _presenceLoading = true;
  _presenceMessage.clear();
  redessinerPresences();
  const ReponsePortail r = co_await PortailParentClient::connecte(
      QStringLiteral("get_presences_enfant"), _telephone,
      portail::champs(QStringLiteral("idm"), _idm, QStringLiteral("matricule"), _matricule()) +
          portail::champs(QStringLiteral("date_debut"), _debut.toString(formatsDate::kJourStocke),
                          QStringLiteral("date_fin"), _fin.toString(formatsDate::kJourStocke)));
  if (!self || demande != _demandePresences) co_return;
  const auto data = r.succes() ? portail::objets(r.objet, QStringLiteral("data")) : std::nullopt;
  if (data) {
    _presences = *data;
    // The two totals come from the server's summary and are not counted from the rows. A missing
    // summary reads as an empty object.
    const QJsonObject resume = r.objet.value(QStringLiteral("resume")).toObject();
    _jours = portail::entier(resume, QStringLiteral("jours"));
    _sorties = portail::entier(resume, QStringLiteral("sorties_prematurees"));
  } else {
    _presenceMessage = r.messageEchec();
  }
  _presenceLoading = false;
  redessinerPresences();
}

QCoro::Task<> ParentEnfantScreen::_pickRange() {
  QPointer<ParentEnfantScreen> self(this);
  const auto choisie = co_await dialogueDate::choisirPeriode(this, QStringLiteral("Période des présences"),
                                                             QDate(2020, 1, 1), horloge::maintenant().date(),
                                                             QStringLiteral("OK"), {_debut, _fin});
  // Closing the dialog without choosing leaves the period and the rows as they are, and no request
  // is sent.
  if (!self || !choisie) co_return;
  _debut = choisie->first;
  _fin = choisie->second;
  // The members are set before this call because the load reads the period from them. Nothing of
  // the screen is used after it, since the screen may be gone when it returns.
  co_await _loadPresences();
}

// Gathers what the payment sheet needs from the fee, the learner and the screen. The currency and
// the amount come from the caller because the two entry points read them differently: a card
// passes its computed rest, the payable list its `montant`.
void ParentEnfantScreen::_payerFrais(const QJsonObject& frais, const QString& devise, double reste) {
  FraisAPayer f;
  f.annee = _annee;
  f.devise = devise;
  f.code = portail::texte(frais, QStringLiteral("code"));
  f.libelle = frais.contains(QStringLiteral("libelle")) ? portail::texte(frais, QStringLiteral("libelle"))
                                                        : QStringLiteral("Frais");
  f.montant = reste;
  f.idm = _idm;
  f.idSuc = portail::texte(_enfant, QStringLiteral("id_suc"));
  f.matricule = _matricule();
  f.nom = _nom();
  f.telephone = _telephone;
  QPointer<ParentEnfantScreen> self(this);
  lancerTache(showFraisPaymentSheet(this, _annees, f,
                                    [self] {
                                      if (self)
                                        lancerTache(self->_loadSituation(),
                                                    QStringLiteral("situation d'un enfant"));
                                    }),
              QStringLiteral("paiement d'un frais"));
}

// Runs in two stages: a waiting dialog while the payable fees are fetched, then a bottom sheet to
// pick one. The pick goes to _payerFrais.
QCoro::Task<> ParentEnfantScreen::_choisirEtPayerFrais() {
  QPointer<ParentEnfantScreen> self(this);
  // The dialog belongs to the window and not to this screen, so closing the screen does not remove
  // it. The guarded pointer covers the opposite case, where the window destroys it during the
  // wait.
  QPointer<QDialog> attente = new QDialog(window());
  attente->setObjectName(QStringLiteral("attenteFraisPayables"));
  attente->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  attente->setModal(true);
  auto* la = disposition::colonne(attente, {28, 24, 28, 24});
  la->addWidget(new Anneau(36), 0, Qt::AlignCenter);
  poserVoile(attente);
  attente->open();
  const ReponsePortail r = co_await PortailParentClient::connecte(
      QStringLiteral("list_frais_payables"), _telephone,
      portail::champs(QStringLiteral("idm"), _idm, QStringLiteral("matricule"), _matricule()) +
          portail::champs(QStringLiteral("annee"), _annee));
  // This comes before the test on the screen on purpose. If the screen was closed meanwhile,
  // returning first would leave a modal dialog blocking the window.
  if (attente) attente->deleteLater();
  if (!self) co_return;
  const auto liste = r.succes() ? portail::objets(r.objet, QStringLiteral("data")) : std::nullopt;
  // A failed request and an empty list give the same notice, and the choice is not opened.
  if (!liste || liste->isEmpty()) {
    portailVues::snack(this, QStringLiteral("Aucun frais disponible pour le paiement."),
                       portailVues::Ton::Attention);
    co_return;
  }
  QPointer<QDialog> choix = new QDialog(window());
  choix->setObjectName(QStringLiteral("choixFrais"));
  choix->setWindowTitle(QStringLiteral("Choisir le frais à payer"));
  choix->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  choix->setAttribute(Qt::WA_StyledBackground);
  choix->setProperty("role", QStringLiteral("feuille"));
  choix->setModal(true);
  auto* l = disposition::colonne(choix, {20, 16, 20, 16});
  l->addWidget(portailVues::texte(QStringLiteral("☰  Choisir le frais à payer"), "titreChoix", "titre"));
  auto* zone = defilement::zone(nullptr);
  auto* fond = new QWidget;
  auto* lignes = new QVBoxLayout(fond);
  lignes->setSpacing(0);
  // The index is shared between the buttons' handlers and this coroutine, which reads it after the
  // dialog has closed. It stays at -1 when the sheet is dismissed without a pick.
  auto chosen = std::make_shared<int>(-1);
  for (int i = 0; i < liste->size(); ++i) {
    const QJsonObject& f = liste->at(i);
    const QString lib = f.contains(QStringLiteral("libelle")) ? portail::texte(f, QStringLiteral("libelle"))
                                                              : QStringLiteral("Frais");
    const QString devise = f.contains(QStringLiteral("devise")) ? portail::texte(f, QStringLiteral("devise"))
                                                                : QStringLiteral("USD");
    auto* b = new QPushButton(QStringLiteral("🧾  ") + lib + QStringLiteral("\n      Montant : ") +
                              montants::formatEcole(portail::nombre(f, QStringLiteral("montant")), devise));
    b->setObjectName(QStringLiteral("ligneChoixFrais"));
    b->setProperty("role", "discret");
    b->setStyleSheet(QStringLiteral("text-align: left; padding: 10px;"));
    // The dialog is the context object, so the connections end with it. The row's index is
    // captured by value, as the loop variable does not live until the click.
    connect(b, &QPushButton::clicked, choix, [choix, chosen, i] {
      *chosen = i;
      choix->accept();
    });
    if (i > 0) {
      auto* trait = new QFrame;
      trait->setFrameShape(QFrame::HLine);
      lignes->addWidget(trait);
    }
    lignes->addWidget(b);
  }
  lignes->addStretch();
  zone->setWidget(fond);
  l->addWidget(zone, 1);
  QWidget* fenetre = window();
  const int w = std::min(fenetre->width(), 720);
  // The height follows the content, up to 70 % of the window. In a window 1000 wide and 800 high,
  // the sheet is 720 wide; content of 300 gives a height of 390, while content of 700 would need
  // 790 and is held to 560, the rest being reached by scrolling.
  const int h = std::min(fond->sizeHint().height() + 90, int(fenetre->height() * 0.7));
  poserEnBas(choix, fenetre, QSize(w, h));
  co_await dialogueDate::attendre(choix);
  // The dialog can stay open for long, so the screen is tested again before its members are used.
  if (!self || *chosen < 0) co_return;
  const QJsonObject f = liste->at(*chosen);
  QJsonObject ligne = f;
  if (!f.contains(QStringLiteral("libelle")))
    ligne.insert(QStringLiteral("libelle"), QStringLiteral("Frais"));
  _payerFrais(ligne,
              f.contains(QStringLiteral("devise")) ? portail::texte(f, QStringLiteral("devise"))
                                                   : QStringLiteral("USD"),
              portail::nombre(f, QStringLiteral("montant")));
}

// Shows one of three states, in this order: loading, failure message, content. Loading comes first
// so that rows of the former year are not displayed as if they belonged to the new one.
void ParentEnfantScreen::redessinerFrais() {
  retirerVueEnfant(_fraisVue);
  QWidget* v;
  if (_situationLoading) {
    v = attenteEnfant("chargementFrais");
  } else if (!_situationMessage.isEmpty()) {
    auto* m = portailVues::texte(_situationMessage, "messageFrais", "discret");
    m->setAlignment(Qt::AlignCenter);
    v = centreEnfant(m);
  } else {
    v = _situationTab();
  }
  _fraisVue = v;
  // The layout holds a single view because the former one was detached just above; adding without
  // retiring it would stack two views on the page.
  _fraisPage->layout()->addWidget(v);
  v->show();
}

// Builds the loaded state of the fees tab: year selector and receipts, payment button, one card
// per fee, then one total per currency.
QWidget* ParentEnfantScreen::_situationTab() {
  QVBoxLayout* col = nullptr;
  auto* zone = portailVues::colonneDefilante("listeFrais", &col);
  auto* ligne = new QHBoxLayout;
  // Without a list of years there is nothing to choose; a stretch takes the selector's place and
  // keeps the receipts button on the right.
  if (!_annees.isEmpty())
    ligne->addWidget(_anneeSelector(), 1);
  else
    ligne->addStretch(1);
  auto* recus = bouton::simple(QStringLiteral("🧾 Reçus"), nullptr, "lien", QStringLiteral("recus"));
  recus->setAutoDefault(false);
  connect(recus, &QPushButton::clicked, this, [this] { ouvrir(QStringLiteral("ParentRecusScreen")); });
  ligne->addWidget(recus);
  col->addLayout(ligne);
  // This button is present even when no fee is recorded, because the payable fees come from a
  // request of their own and not from the rows shown here.
  auto* payer = bouton::simple(QStringLiteral("💳  Payer un frais par Mobile Money"), nullptr, "secondaire",
                               QStringLiteral("payerUnFrais"));
  payer->setAutoDefault(false);
  connect(payer, &QPushButton::clicked, this,
          [this] { lancerTache(_choisirEtPayerFrais(), QStringLiteral("choix d'un frais")); });
  col->addWidget(payer);
  if (_frais.isEmpty()) {
    auto* vide = portailVues::texte(QStringLiteral("Aucun frais enregistré pour cet apprenant."),
                                    "aucunFrais", "discret");
    vide->setAlignment(Qt::AlignCenter);
    col->addSpacing(24);
    col->addWidget(vide);
  } else {
    // Sums are kept per currency, since amounts in different currencies cannot be added. Rows of
    // 100 and 50 USD with 40 and 50 paid give one USD box: due 150, paid 90, rest 60. A row in
    // another currency gets a box of its own.
    monnaie::Sommes dus, payes;
    for (const QJsonObject& f : _frais) {
      col->addWidget(_fraisCard(f));
      const QString d = portail::texte(f, QStringLiteral("devise"));
      const ChiffresFrais c = chiffres(f);
      dus.ajouter(d, c.du);
      payes.ajouter(d, c.paye);
    }
    for (const auto& [d, du] : dus) {
      const double paye = payes.valeur(d);
      auto* boite = carte::cadre(nullptr, QStringLiteral("totalDevise"));
      auto* bl = disposition::colonne(boite, {14, 10, 14, 10});
      bl->addWidget(grasEnfant(QStringLiteral("Total ") + d + QStringLiteral(" — Dû ") +
                                   montants::formatFixe(du, 2) + QStringLiteral(" · Payé ") +
                                   montants::formatFixe(paye, 2) + QStringLiteral(" · Reste ") +
                                   montants::formatFixe(du - paye, 2),
                               "texteTotal"));
      col->addWidget(boite);
    }
  }
  col->addStretch();
  return zone;
}

QWidget* ParentEnfantScreen::_anneeSelector() {
  auto* w = new QWidget;
  auto* l = disposition::ligne(w, {});
  l->addWidget(new QLabel(QStringLiteral("📅")));
  auto* c = new QComboBox;
  c->setObjectName(QStringLiteral("anneeSelector"));
  c->setPlaceholderText(QStringLiteral("Année scolaire"));
  c->addItems(_annees);
  // A year that is not in the list gives the index -1, and the placeholder is shown.
  c->setCurrentIndex(_annees.indexOf(_annee));
  // `activated` is emitted for the user's choices and not for an index set by code, so rebuilding
  // the selector does not start a load.
  connect(c, &QComboBox::activated, this, [this](int i) {
    const QString a = _annees.value(i);
    // The signal also comes when the current entry is picked again; this avoids a useless request
    // and redraw.
    if (a == _annee) return;
    // The year must be stored before the load starts, as the request reads it from the member.
    _annee = a;
    lancerTache(_loadSituation(), QStringLiteral("situation d'un enfant"));
  });
  l->addWidget(c, 1);
  return w;
}

QWidget* ParentEnfantScreen::_fraisStat(const QString& legende, const QString& valeur,
                                        const QString& couleur) {
  auto* w = new QWidget;
  auto* l = disposition::colonne(w, {}, 2);
  l->addWidget(portailVues::texte(legende, nullptr, "petit"));
  auto* v = grasEnfant(valeur, "chiffreFrais");
  v->setStyleSheet(QStringLiteral("color: %1;").arg(couleur));
  l->addWidget(v);
  return w;
}

// Draws one fee from the figures of chiffres(). The settled flag drives the badge, the colour of
// the rest and the presence of the payment button, so the three cannot disagree.
QWidget* ParentEnfantScreen::_fraisCard(const QJsonObject& f) {
  const ChiffresFrais c = chiffres(f);
  const QString devise = portail::texte(f, QStringLiteral("devise"));
  auto* carte = carte::cadre(nullptr, QStringLiteral("carteFrais"));
  auto* l = disposition::colonne(carte, {16, 12, 16, 12});
  auto* tete = new QHBoxLayout;
  tete->addWidget(
      grasEnfant(f.contains(QStringLiteral("libelle")) ? portail::texte(f, QStringLiteral("libelle"))
                                                       : QStringLiteral("Frais"),
                 "libelleFrais"),
      1);
  auto* puce = portailVues::texte(c.regle ? QStringLiteral("Réglé") : QStringLiteral("Reste"), "puceFrais");
  // The backgrounds are the light theme's green and orange at 14 % opacity, written out as
  // numbers: 56,142,60 is #388E3C and 239,108,0 is #EF6C00. They stay the same on both themes;
  // only the text colour changes.
  puce->setStyleSheet(
      QStringLiteral("color: %1; background: %2; border-radius: 8px; padding: 2px 10px; "
                     "font-weight: 600;")
          .arg(c.regle ? vertEnfant() : orangeEnfant(),
               c.regle ? QStringLiteral("rgba(56,142,60,0.14)") : QStringLiteral("rgba(239,108,0,0.14)")));
  tete->addWidget(puce);
  l->addLayout(tete);
  const QString remise = portail::texte(f, QStringLiteral("remise"));
  if (!remise.isEmpty()) {
    // The full price is added only when the row carries one: `plein` 120 with a discount text
    // gives "Plein", the amount, then the text. Without `plein`, the discount text stands alone. A
    // full price without a discount text is not displayed.
    auto* r = portailVues::texte(
        QStringLiteral("🎁 ") + (c.plein ? QStringLiteral("Plein ") + montants::formatEcole(*c.plein, devise) +
                                              QStringLiteral("  •  ") + remise
                                        : remise),
        "remiseFrais");
    r->setStyleSheet(QStringLiteral("color: %1;").arg(violetEnfant()));
    l->addWidget(r);
  }
  auto* chiffresLigne = new QHBoxLayout;
  chiffresLigne->addWidget(
      _fraisStat(QStringLiteral("Dû"), montants::formatEcole(c.du, devise), grisBleuEnfant()));
  chiffresLigne->addWidget(
      _fraisStat(QStringLiteral("Payé"), montants::formatEcole(c.paye, devise), vertEnfant()));
  chiffresLigne->addWidget(_fraisStat(QStringLiteral("Reste"), montants::formatEcole(c.reste, devise),
                                      c.regle ? vertEnfant() : orangeEnfant()));
  l->addLayout(chiffresLigne);
  if (!c.regle) {
    auto* b = bouton::simple(QStringLiteral("📱  Payer par Mobile Money"), nullptr, "primaire",
                             QStringLiteral("payerFrais"));
    b->setAutoDefault(false);
    const double reste = c.reste;
    // The row, currency and amount are captured by value. A reload replaces the stored rows, so a
    // reference to this one could dangle by the time of the click.
    connect(b, &QPushButton::clicked, this, [this, f, devise, reste] { _payerFrais(f, devise, reste); });
    l->addWidget(b, 0, Qt::AlignRight);
  }
  return carte;
}

void ParentEnfantScreen::redessinerPresences() {
  retirerVueEnfant(_presenceVue);
  auto* v = _presenceTab();
  _presenceVue = v;
  _presencePage->layout()->addWidget(v);
  v->show();
}

// The period button stays in every state, unlike the year selector of the fees tab, so another
// period can be chosen during a load, after a failure or when no row was found.
QWidget* ParentEnfantScreen::_presenceTab() {
  auto* v = new QWidget;
  auto* l = disposition::colonne(v, {12, 12, 12, 0});
  auto* bande = new QPushButton(QStringLiteral("🗓  Du ") + _debut.toString(formatsDate::kJour) +
                                QStringLiteral(" au ") + _fin.toString(formatsDate::kJour) +
                                QStringLiteral("          Modifier"));
  bande->setObjectName(QStringLiteral("bandePeriode"));
  bande->setProperty("role", "secondaire");
  bande->setAutoDefault(false);
  bande->setMinimumHeight(40);
  connect(bande, &QPushButton::clicked, this,
          [this] { lancerTache(_pickRange(), QStringLiteral("période")); });
  l->addWidget(bande);
  // During a load or after a failure the two counts still hold the former answer's values, so the
  // tiles are left out and do not pass for figures of the new period.
  if (!_presenceLoading && _presenceMessage.isEmpty()) {
    auto* tuiles = new QHBoxLayout;
    tuiles->addWidget(_stat(QStringLiteral("Jours présents"), _jours, vertEnfant(), "joursPresents"));
    tuiles->addWidget(
        _stat(QStringLiteral("Sorties prématurées"), _sorties, orangeEnfant(), "sortiesPrematurees"));
    l->addLayout(tuiles);
  }
  // Exactly one of these four branches fills the space below. The empty notice comes last before
  // the list, so that a period still loading or one that failed is not reported as having no
  // attendance.
  if (_presenceLoading) {
    l->addWidget(attenteEnfant("chargementPresences"), 1);
  } else if (!_presenceMessage.isEmpty()) {
    auto* m = portailVues::texte(_presenceMessage, "messagePresences", "discret");
    m->setAlignment(Qt::AlignCenter);
    l->addWidget(centreEnfant(m), 1);
  } else if (_presences.isEmpty()) {
    auto* m =
        portailVues::texte(QStringLiteral("Aucune présence sur cette période."), "aucunePresence", "discret");
    m->setAlignment(Qt::AlignCenter);
    l->addWidget(centreEnfant(m), 1);
  } else {
    QVBoxLayout* col = nullptr;
    auto* zone = portailVues::colonneDefilante("listePresences", &col);
    for (const QJsonObject& p : _presences) col->addWidget(_presenceCard(p));
    col->addStretch();
    l->addWidget(zone, 1);
  }
  return v;
}

QWidget* ParentEnfantScreen::_stat(const QString& legende, int valeur, const QString& couleur,
                                   const char* nom) {
  auto* t = carte::cadre(nullptr);
  auto* l = new QVBoxLayout(t);
  auto* n = grasEnfant(QString::number(valeur), nom);
  // font() returns a copy that already carries the bold weight. Only its size is changed, and it
  // must be set back on the label to take effect.
  QFont f = n->font();
  f.setPixelSize(28);
  n->setFont(f);
  n->setAlignment(Qt::AlignCenter);
  n->setStyleSheet(QStringLiteral("color: %1;").arg(couleur));
  l->addWidget(n);
  auto* c = portailVues::texte(legende, nullptr, "discret");
  c->setAlignment(Qt::AlignCenter);
  l->addWidget(c);
  return t;
}

// Draws one day. An empty arrival time is what marks the day as absent, whatever the other fields
// say; a missing time is printed as a dash, so an arrival at 07:30 without an exit reads "Arrivée
// 07:30   •   Sortie —".
QWidget* ParentEnfantScreen::_presenceCard(const QJsonObject& p) {
  const QString arrivee = portail::texte(p, QStringLiteral("heure_arrivee"));
  const QString sortie = portail::texte(p, QStringLiteral("heure_sortie"));
  // Only the exact text "oui" counts as an early exit; any other value, or none, hides the line
  // and its reason.
  const bool prematuree = portail::texte(p, QStringLiteral("sortie_prematuree")) == QLatin1String("oui");
  const QString motif = portail::texte(p, QStringLiteral("motif_sortie"));
  auto* carte = carte::cadre(nullptr, QStringLiteral("cartePresence"));
  auto* l = disposition::ligne(carte, {14, 10, 14, 10});
  auto* icone = new QLabel(arrivee.isEmpty() ? QStringLiteral("—") : QStringLiteral("✓"));
  icone->setObjectName(arrivee.isEmpty() ? QStringLiteral("iconeAbsent") : QStringLiteral("iconePresent"));
  // The radius of 18 in the styles below is half of this side, which makes the badge a circle.
  // Change both together.
  icone->setFixedSize(36, 36);
  icone->setAlignment(Qt::AlignCenter);
  icone->setStyleSheet(
      arrivee.isEmpty()
          ? QStringLiteral("color: #757575; background: #EEEEEE; border-radius: 18px; font-weight: bold;")
          : QStringLiteral("color: #2E7D32; background: #E8F5E9; border-radius: 18px; font-weight: bold;"));
  l->addWidget(icone, 0, Qt::AlignTop);
  auto* textes = new QVBoxLayout;
  textes->addWidget(grasEnfant(portail::texte(p, QStringLiteral("date_presence")), "datePresence"));
  const QString tiret = QStringLiteral("—");
  textes->addWidget(portailVues::texte(QStringLiteral("Arrivée ") + (arrivee.isEmpty() ? tiret : arrivee) +
                                           QStringLiteral("   •   Sortie ") +
                                           (sortie.isEmpty() ? tiret : sortie),
                                       "heuresPresence"));
  if (prematuree) {
    auto* r = portailVues::texte(
        QStringLiteral("Retour prématuré") +
            (!motif.isEmpty() && motif != QLatin1String("no") ? QStringLiteral(" — ") + motif : QString()),
        "sortiePrematuree");
    r->setStyleSheet(QStringLiteral("color: %1;").arg(orangeEnfant()));
    textes->addWidget(r);
  }
  l->addLayout(textes, 1);
  return carte;
}

// Builds the learner's card with fixed colours, so it looks the same on both themes and needs no
// redraw when the theme changes. It reads the learner and the school, which the constructor's
// initialiser list has set before this call.
QWidget* ParentEnfantScreen::_carteTab() {
  auto* zone = defilement::zone(nullptr, QStringLiteral("ongletCarte"));
  auto* fond = surface::fond(nullptr, "transparent");
  auto* centre = new QVBoxLayout(fond);
  auto* carte = new QFrame;
  carte->setObjectName(QStringLiteral("carteApprenant"));
  carte->setFixedWidth(360);
  // The selectors name the frame, so the gradient does not spread to other frames nested in the
  // card, while the white text reaches the labels inside it.
  carte->setStyleSheet(QStringLiteral(
      "QFrame#carteApprenant { border-radius: 18px; background: qlineargradient(x1:0, y1:0, x2:1, y2:1, "
      "stop:0 #002060, stop:1 #0A3D91); } QFrame#carteApprenant QLabel { color: white; background: "
      "transparent; }"));
  auto* l = disposition::colonne(carte, {24, 20, 24, 20}, 8);
  auto centrer = [l](QLabel* t) {
    t->setAlignment(Qt::AlignCenter);
    l->addWidget(t);
  };
  centrer(grasEnfant(_ecole, "ecoleCarte"));
  auto* sous = portailVues::texte(QStringLiteral("Carte de l'apprenant"), "sousTitreCarte");
  sous->setStyleSheet(QStringLiteral("font-size: 11px; color: rgba(255,255,255,0.8);"));
  centrer(sous);
  auto* photo = new AvatarEnfant(_enfant, 46);
  photo->setObjectName(QStringLiteral("photoCarte"));
  l->addWidget(photo, 0, Qt::AlignCenter);
  const QString nom = portail::texte(_enfant, QStringLiteral("nom_complet"));
  centrer(grasEnfant(nom, "nomCarte"));
  const QString classe = portail::ligneClasse(_enfant);
  // Class and gender are optional: an empty value adds no label, which avoids a gap in the column.
  if (!classe.isEmpty()) centrer(portailVues::texte(classe, "classeCarte"));
  const QString genre = portail::texte(_enfant, QStringLiteral("genre"));
  if (!genre.isEmpty()) centrer(portailVues::texte(genre, "genreCarte"));
  // The code holds the same matricule as the text below it, which remains readable when the code
  // could not be drawn.
  l->addWidget(new QrEnfant(_matricule()), 0, Qt::AlignCenter);
  centrer(portailVues::texte(QStringLiteral("Matricule : ") + _matricule(), "matriculeCarte"));
  centre->addWidget(carte, 0, Qt::AlignHCenter | Qt::AlignTop);
  centre->addStretch();
  zone->setWidget(fond);
  return zone;
}
