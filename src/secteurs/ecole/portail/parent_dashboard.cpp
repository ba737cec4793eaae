/*
 * Builds the parent's home: the children grouped by school, the SMS credit, and the fees of the
 * chosen school for one year, grouped by currency. _load() fetches the children and settles which
 * school is current, then waits on _loadSituation() for that school's fees; changing the school or
 * the year repeats only the second step. Both write to members and call redessiner(), which
 * rebuilds the whole body from them. Each of the two requests has its own counter, so that a late
 * answer to an older one is dropped.
 */
#include "secteurs/ecole/portail/parent_dashboard.h"

#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "auth/connexion_parent.h"
#include "core/montants.h"
#include "core/serveur_client.h"
#include "core/taches.h"
#include "notifications/achat_sms.h"
#include "notifications/notification_bell.h"
#include "notifications/push_service.h"
#include "secteurs/ecole/page_ecole.h"
#include "secteurs/ecole/portail/portail_parent_client.h"
#include "secteurs/ecole/portail/portail_vues.h"
#include "ui/bouton.h"
#include "ui/carte.h"
#include "ui/clavier.h"
#include "ui/disposition.h"
#include "ui/images.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/police.h"
#include "ui/surface.h"
#include "ui/theme.h"
#include "ui/voile.h"

namespace {
QLabel* grasAccueilParent(const QString& t) {
  auto* l = libelle::enveloppe(t);
  police::gras(l);
  return l;
}

// A card that runs its action on a click anywhere on it.
class CarteActionParent : public QFrame {
 public:
  // Strong focus lets the Tab key reach the card, without which keyPressEvent() could not stand in
  // for the mouse.
  explicit CarteActionParent(std::function<void()> action) : _action(std::move(action)) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
  }

 protected:
  void mouseReleaseEvent(QMouseEvent* e) override {
    // The position test lets the user change their mind: a press on the card released outside it
    // runs nothing. Clicks on the labels inside arrive here too, as a plain QLabel passes the
    // mouse events up to its parent.
    if (e->button() == Qt::LeftButton && rect().contains(e->pos())) _action();
  }
  void keyPressEvent(QKeyEvent* e) override {
    if (e->key() == Qt::Key_Space || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
      _action();
    else
      QFrame::keyPressEvent(e);
  }

 private:
  std::function<void()> _action;
};

// The three colours have a lighter shade for the dark theme. They are written as fixed values into
// style sheets, so a change of theme shows only after a redraw.
QColor vertRegle() { return theme::estSombre() ? QColor(0x81, 0xC7, 0x84) : QColor(0x38, 0x8E, 0x3C); }
QColor orangeReste() { return theme::estSombre() ? QColor(0xFF, 0xB7, 0x4D) : QColor(0xEF, 0x6C, 0x00); }
QColor bleuGrisDu() { return theme::estSombre() ? QColor(0xB0, 0xBE, 0xC5) : QColor(0x54, 0x6E, 0x7A); }
}  // namespace

// One group per school id, in the order of first appearance; built outside the coroutine, whose
// braced lists GCC 12 miscompiles.
QList<GroupeEcoleParent> ParentDashboard::regrouperParEcole(const QList<QJsonObject>& enfants) {
  // Children with the ids 7, 3, 7 give two groups, 7 with two children and then 3 with one. The
  // group's name comes from its first child; the names carried by later children of the same
  // school are not looked at.
  QList<GroupeEcoleParent> groupes;
  for (const QJsonObject& e : enfants) {
    const QString id = portail::texte(e, QStringLiteral("idm"));
    auto it =
        std::find_if(groupes.begin(), groupes.end(), [&](const GroupeEcoleParent& g) { return g.id == id; });
    if (it == groupes.end()) {
      const QString nom = portail::texte(e, QStringLiteral("ecole"));
      groupes.append({id, nom.isEmpty() ? QStringLiteral("École") : nom, {}});
      // append() can move the list's storage, which makes the old iterator unusable, so it is
      // taken again on the new last group.
      it = groupes.end() - 1;
    }
    it->enfants.append(e);
  }
  return groupes;
}

ParentDashboard::ParentDashboard(const QString& telephone, QWidget* parent)
    : QWidget(parent), _telephone(telephone) {
  setObjectName(QStringLiteral("ParentDashboard"));
  _titre = libelle::simple({}, nullptr, "titre", QStringLiteral("titreEcran"));
  _sousTitre = libelle::simple({}, nullptr, {}, QStringLiteral("sousTitreEcran"));
  QHBoxLayout* ligne = pageEcole::barreAccueil(this, _titre, _sousTitre);
  QWidget* barre = ligne->parentWidget();
  // The cast is not checked at run time: it relies on pageEcole::barreAccueil() having given this
  // widget a vertical layout, to which the body is added below the bar.
  auto* racine = static_cast<QVBoxLayout*>(layout());
  auto* rafraichir = portailVues::boutonRafraichir(this, ligne);
  _rafraichir = rafraichir;
  connect(rafraichir, &QAbstractButton::clicked, this,
          [this] { lancerTache(_load(), QStringLiteral("accueil parent")); });
  auto* cloche = new NotificationBell(barre);
  cloche->setObjectName(QStringLiteral("clocheParent"));
  cloche->setToolTip(QStringLiteral("Notifications"));
  ligne->addWidget(cloche);
  const QString logo = QStringLiteral("assets/images/logomeruva.png");
  // The logo is 35 high with its width in proportion, capped at 120: a 100 x 50 image gives 70 x
  // 35, and a 400 x 100 one would give 140 and is held to 120. A missing image or a zero height
  // gives a 35 x 35 square, which also avoids a division by zero.
  const QSizeF n = images::existe(logo) ? images::tailleNaturelle(logo) : QSizeF(35, 35);
  ligne->addWidget(new ImageTheme(
      logo, QSize(n.height() > 0 ? std::min(qRound(35 * n.width() / n.height()), 120) : 35, 35), barre));
  _changerEcole = bouton::outil(QStringLiteral("⇄"), QStringLiteral("Changer d'école"), barre,
                                QStringLiteral("changerEcole"), "icone");
  connect(_changerEcole, &QToolButton::clicked, this, &ParentDashboard::_selectEcole);
  ligne->addWidget(_changerEcole);
  _menu = bouton::outil(QStringLiteral("⋮"), QStringLiteral("Menu"), barre, QStringLiteral("menuParent"),
                        "icone");
  _menu->setPopupMode(QToolButton::InstantPopup);
  auto* menu = new QMenu(_menu);
  menu->setObjectName(QStringLiteral("menuParentListe"));
  auto* solde = menu->addAction(QString());
  solde->setObjectName(QStringLiteral("menuSoldeSms"));
  // This entry only shows the balance, so it is disabled and cannot be chosen.
  solde->setEnabled(false);
  auto* profil = menu->addAction(QStringLiteral("Profil"));
  profil->setObjectName(QStringLiteral("menuProfil"));
  connect(profil, &QAction::triggered, this, &ParentDashboard::ouvrirProfil);
  auto* sortir = menu->addAction(QStringLiteral("Se déconnecter"));
  sortir->setObjectName(QStringLiteral("menuDeconnexion"));
  connect(sortir, &QAction::triggered, this,
          [this] { lancerTache(_logout(), QStringLiteral("déconnexion parent")); });
  menu->setProperty("role", "suppression");
  // The balance is written each time the menu opens. The menu is built once and redessiner() does
  // not touch it, so a text set here at construction would go stale after the next load.
  connect(menu, &QMenu::aboutToShow, this,
          [this, solde] { solde->setText(QStringLiteral("✉ Solde SMS : ") + QString::number(_credit)); });
  _menu->setMenu(menu);
  ligne->addWidget(_menu);

  _corps = new QWidget;
  disposition::colonne(_corps, {});
  racine->addWidget(_corps, 1);
  // The redraw uses the titles, both header buttons and _corps, so it has to stay after their
  // creation.
  redessiner();
}

void ParentDashboard::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // Qt sends a show event each time the widget is shown again, for instance after another page
  // covered it; the flag keeps the automatic load to the first one.
  if (!_premierAffichage) return;
  _premierAffichage = false;
  lancerTache(_load(), QStringLiteral("accueil parent"));
}

// The flag test skips palette changes that arrive before the first display.
void ParentDashboard::changeEvent(QEvent* e) {
  QWidget::changeEvent(e);
  // The figures' colours follow the theme.
  if (e->type() == QEvent::PaletteChange && !_premierAffichage) redessiner();
}

// The pointer leads into _groupes, which _load() replaces. Use it at once and do not keep it
// across a co_await or in a stored callback; the click handlers below call this method again for
// that reason. Null means that no group has the id held in _ecole.
const GroupeEcoleParent* ParentDashboard::groupeCourant() const {
  for (const GroupeEcoleParent& g : _groupes)
    if (g.id == _ecole) return &g;
  return nullptr;
}

// A numeric "solde" from the server wins. Otherwise the balance is worked out: du 100 and paye 60
// give 40. A "solde" sent as text is not a JSON number, so it leads to the subtraction as well.
double ParentDashboard::reste(const QJsonObject& ligne) {
  if (ligne.value(QStringLiteral("solde")).isDouble()) return ligne.value(QStringLiteral("solde")).toDouble();
  return portail::nombre(ligne, QStringLiteral("du")) - portail::nombre(ligne, QStringLiteral("paye"));
}

// The test is made in centimes, so that a tiny remainder from floating-point arithmetic does not
// count as a debt. An overpaid line counts as settled: du 50 and paye 60 leave -10.
bool ParentDashboard::regle(const QJsonObject& ligne) { return montants::centimes(reste(ligne)) <= 0; }

QCoro::Task<> ParentDashboard::_load() {
  QPointer<ParentDashboard> self(this);
  // Taken before the wait and compared after it. The reload button, the return from the profile
  // and an SMS purchase can all start a load, so two may overlap; only the last one started may
  // write its result and clear _loading.
  const quint64 demande = ++_demandeEnfants;
  _loading = true;
  _message.clear();
  redessiner();
  const ReponsePortail r = co_await PortailParentClient::connecte(QStringLiteral("check_phone"), _telephone,
                                                                  PortailParentClient::Champs());
  if (!self || demande != _demandeEnfants) co_return;
  const auto enfants = r.succes() ? portail::objets(r.objet, QStringLiteral("enfants")) : std::nullopt;
  if (r.succes() && enfants) {
    _credit = r.entierEcrit(QStringLiteral("solde_sms"), 0);
    _prix = portail::reel(r.objet, QStringLiteral("prix_sms"), 0.05);
    // Without a "tuteur" object the name from an earlier load stays in the subtitle.
    if (r.objet.value(QStringLiteral("tuteur")).isObject())
      _nomParent = portail::texte(r.objet.value(QStringLiteral("tuteur")).toObject(), QStringLiteral("nom"));
    _groupes = regrouperParEcole(*enfants);
    // A reload keeps the chosen school as long as it still has a child in the list. On the first
    // load, or when that school has gone, the first group is taken.
    if (!_groupes.isEmpty() && !groupeCourant()) _ecole = _groupes.first().id;
    if (_groupes.isEmpty()) _message = QStringLiteral("Aucun enfant lié à ce numéro.");
  } else if (r.issue == IssuePortail::SansReponse || r.succes()) {
    // Reached with no answer at all, and also when the answer reports success but holds no list of
    // children. A refusal by the server goes to the branch below, which prefers the server's own
    // words.
    _message = QStringLiteral("Connexion impossible. Vérifiez votre accès Internet.");
  } else {
    _message = r.messageOu(QStringLiteral("Erreur."));
  }
  _loading = false;
  redessiner();
  // The children are already on screen by now; the fees follow with their own indicator, so a slow
  // second answer does not hold back the page.
  if (!_ecole.isEmpty()) co_await _loadSituation();
}

QCoro::Task<> ParentDashboard::_loadSituation() {
  if (_ecole.isEmpty()) co_return;
  QPointer<ParentDashboard> self(this);
  // A separate counter from the children's: picking another school or year while fees are loading
  // makes the earlier answer void without disturbing _load().
  const quint64 demande = ++_demandeSituation;
  _situLoading = true;
  redessiner();
  const ReponsePortail r = co_await PortailParentClient::connecte(
      QStringLiteral("get_situation_globale"), _telephone,
      portail::champs(QStringLiteral("idm"), _ecole, QStringLiteral("annee"), _annee));
  if (!self || demande != _demandeSituation) co_return;
  const auto lignes = r.succes() ? portail::objets(r.objet, QStringLiteral("data")) : std::nullopt;
  if (lignes) {
    _situation = *lignes;
    _annees.clear();
    for (const QJsonValue& a : r.objet.value(QStringLiteral("annees")).toArray())
      _annees.append(serveur::texte(a));
    // The server has the last word on the year. After a change of school _annee is empty when the
    // request is made, and the year in the answer becomes the selected one.
    if (r.objet.contains(QStringLiteral("annee"))) _annee = portail::texte(r.objet, QStringLiteral("annee"));
    // The selector finds its current entry by looking _annee up in _annees, so a year missing from
    // the list is put in front: "2024-2025" with a list of "2023-2024" gives both, the current one
    // first.
    if (!_annee.isEmpty() && !_annees.contains(_annee)) _annees.prepend(_annee);
  } else {
    // On failure the rows are dropped, so figures from an earlier request are not shown as the
    // answer to this one. The list of years stays, and with it the means to choose another.
    _situation.clear();
  }
  _situLoading = false;
  redessiner();
}

// The years belong to the school being left, so the selection and the list are both emptied before
// the request reads _annee.
void ParentDashboard::choisirEcole(const QString& id) {
  _ecole = id;
  _annee.clear();
  _annees.clear();
  lancerTache(_loadSituation(), QStringLiteral("situation parent"));
}

void ParentDashboard::choisirAnnee(const QString& annee) {
  // QComboBox::activated is sent even when the user picks the entry already selected; this test
  // spares a needless request.
  if (annee == _annee) return;
  _annee = annee;
  lancerTache(_loadSituation(), QStringLiteral("situation parent"));
}

void ParentDashboard::_selectEcole() {
  auto* feuille = new QDialog(this, Qt::FramelessWindowHint | Qt::Dialog);
  feuille->setObjectName(QStringLiteral("choixEcole"));
  // The sheet is opened without blocking and nobody holds on to it, so it deletes itself once
  // closed.
  feuille->setAttribute(Qt::WA_DeleteOnClose);
  feuille->setAttribute(Qt::WA_StyledBackground);
  feuille->setProperty("role", "feuille");
  auto* l = disposition::colonne(feuille, {20, 16, 20, 16});
  l->addWidget(libelle::enveloppe(QStringLiteral("Choisir une école"), nullptr, "titre"));
  for (const GroupeEcoleParent& g : _groupes) {
    auto* b = new QPushButton(QStringLiteral("🏫 ") + g.nom + QStringLiteral(" — ") +
                              QString::number(g.enfants.size()) + QStringLiteral(" enfant(s)") +
                              (g.id == _ecole ? QStringLiteral("  ✔") : QString()));
    b->setObjectName(QStringLiteral("ecole_") + g.id);
    b->setProperty("role", g.id == _ecole ? "succes" : "secondaire");
    // In a QDialog push buttons are auto-default, and Enter could then choose a school that the
    // user had not picked.
    b->setAutoDefault(false);
    // A copy of the id for the handler: g refers to an element of _groupes, which a load ending
    // while the sheet is open would replace.
    const QString id = g.id;
    connect(b, &QPushButton::clicked, feuille, [this, feuille, id] {
      feuille->accept();
      choisirEcole(id);
    });
    l->addWidget(b);
  }
  clavier::retour(feuille);
  const int w = std::min(window()->width(), 520);
  feuille->adjustSize();
  const int h = feuille->sizeHint().height();
  // Places the sheet centred at the bottom edge of the window. For an 800 x 600 window and a sheet
  // 200 high, w is 520, x is (800 - 520) / 2 = 140 and y is 600 - 200 = 400. A window narrower
  // than 520 gets a sheet of its full width.
  feuille->setGeometry(
      QRect(window()->mapToGlobal(QPoint((window()->width() - w) / 2, window()->height() - h)), QSize(w, h)));
  poserVoile(feuille);
  feuille->open();
}

QCoro::Task<> ParentDashboard::_logout() {
  QPointer<ParentDashboard> self(this);
  co_await PushService::unregister();
  // Comes before the test on self, so the stored sign-in is erased even if this screen was
  // destroyed while unregister() was awaited. Only the navigation needs the screen.
  ConnexionParent::effacer();
  if (!self) co_return;
  if (auto* nav = Navigateur::de(this)) nav->replaceAll(QStringLiteral("LoginPageWindows"));
}

void ParentDashboard::ouvrirProfil() {
  auto* nav = Navigateur::de(this);
  if (!nav) return;
  // The home reloads when it is shown again, the profile gone.
  disconnect(_retourProfil);
  // Serves for one return only. Changes to other pages are ignored; the first change back to this
  // page cuts the connection and reloads. The disconnect above drops a connection left from an
  // earlier opening, so that one return does not start two loads.
  _retourProfil = connect(nav, &Navigateur::pageChangee, this, [this](QWidget* page) {
    if (page != this) return;
    disconnect(_retourProfil);
    lancerTache(_load(), QStringLiteral("accueil parent"));
  });
  nav->push(QStringLiteral("ParentProfilScreen"), {{QStringLiteral("telephone"), _telephone}});
}

void ParentDashboard::acheterSms() {
  // The callback may run after this screen is gone, so it holds a guarded pointer. The reload it
  // starts fetches the new balance.
  QPointer<ParentDashboard> self(this);
  OptionsAchatSms options;
  options.minAmount = 2;
  options.telParent = _telephone;
  lancerTache(showSmsPurchaseSheet(
                  this,
                  [self] {
                    if (self) lancerTache(self->_load(), QStringLiteral("accueil parent"));
                  },
                  _telephone, 2, _prix, options),
              QStringLiteral("achat SMS parent"));
}

void ParentDashboard::redessiner() {
  const GroupeEcoleParent* g = groupeCourant();
  _titre->setText(g ? g->nom : QStringLiteral("Espace Parent"));
  _sousTitre->setText(_nomParent.isEmpty() ? QStringLiteral("Espace Parent")
                                           : QStringLiteral("Espace Parent • ") + _nomParent);
  // With a single school there is nothing to switch to.
  _changerEcole->setVisible(_groupes.size() >= 2);
  // The error view offers no reload; the list does.
  _rafraichir->setVisible(!_loading && _message.isEmpty());
  // Not a plain delete: choosing a year in the combo box of the old view runs the task up to its
  // first wait, and so comes here while that combo box is still sending its signal. Deletion is
  // left to the event loop, once the signal has returned.
  if (_vue) _vue->deleteLater();
  QWidget* v;
  if (_loading) {
    v = new QWidget;
    auto* l = new QVBoxLayout(v);
    auto* b = portailVues::chargement("chargementAccueil");
    l->addWidget(b, 0, Qt::AlignCenter);
  } else if (!_message.isEmpty()) {
    v = new QWidget;
    auto* l = new QVBoxLayout(v);
    auto* m = libelle::enveloppe(_message, nullptr, "discret");
    m->setObjectName(QStringLiteral("messageAccueil"));
    m->setAlignment(Qt::AlignCenter);
    l->addWidget(m, 0, Qt::AlignCenter);
  } else {
    QVBoxLayout* col = nullptr;
    auto* zone = portailVues::colonneDefilante("listeAccueil", &col);
    auto* cartes = new QHBoxLayout;
    cartes->addWidget(
        _actionCard(QStringLiteral("Communiqués"), QStringLiteral("de l'école"), QStringLiteral("📣"),
                    QColor(0x00, 0x20, 0x60), QStringLiteral("carteCommuniques"),
                    [this] {
                      // The group is looked up at the click, since the pointer held by
                      // redessiner() may no longer be valid by then.
                      const GroupeEcoleParent* g = groupeCourant();
                      if (auto* nav = Navigateur::de(this))
                        nav->push(QStringLiteral("ParentCommuniquesScreen"),
                                  {{QStringLiteral("telephone"), _telephone},
                                   {QStringLiteral("idm"), _ecole},
                                   {QStringLiteral("ecole"), g ? g->nom : QString()}});
                    }),
        1);
    cartes->addWidget(_actionCard(QStringLiteral("Solde SMS : ") + QString::number(_credit),
                                  QStringLiteral("Acheter"), QStringLiteral("✉"), QColor(0x00, 0x79, 0x6B),
                                  QStringLiteral("carteSms"), [this] { acheterSms(); }),
                      1);
    col->addLayout(cartes);
    const QList<QJsonObject> enfants = g ? g->enfants : QList<QJsonObject>();
    auto* entete = grasAccueilParent(QStringLiteral("Mes enfants (") + QString::number(enfants.size()) +
                                     QStringLiteral(")"));
    entete->setObjectName(QStringLiteral("enteteEnfants"));
    col->addWidget(entete);
    for (const QJsonObject& e : enfants) col->addWidget(_enfantTile(e));
    col->addWidget(_situationSection());
    col->addStretch();
    v = zone;
  }
  _vue = v;
  _corps->layout()->addWidget(v);
  v->show();
}

QWidget* ParentDashboard::_actionCard(const QString& titre, const QString& sousTitre, const QString& icone,
                                      const QColor& couleur, const QString& nom,
                                      std::function<void()> action) {
  auto* c = new CarteActionParent(std::move(action));
  c->setObjectName(nom);
  c->setAttribute(Qt::WA_StyledBackground);
  QColor teinte = couleur;
  // An alpha of 28 out of 255 is about 11 percent, so the background is a faint tint of the colour
  // that the border carries in full.
  teinte.setAlpha(28);
  // nom is both the object name and the "#" selector, which limits the border and background to
  // the card itself and spares its labels. It must therefore be a valid style sheet identifier.
  c->setStyleSheet(
      QStringLiteral("#%1 { background: rgba(%2,%3,%4,%5); border: 1px solid %6; border-radius: 12px; }")
          .arg(nom)
          .arg(teinte.red())
          .arg(teinte.green())
          .arg(teinte.blue())
          .arg(teinte.alpha())
          .arg(couleur.name()));
  auto* l = new QHBoxLayout(c);
  auto* i = new QLabel(icone);
  QFont fi = i->font();
  fi.setPixelSize(24);
  i->setFont(fi);
  l->addWidget(i);
  auto* textes = new QVBoxLayout;
  auto* t = grasAccueilParent(titre);
  t->setObjectName(nom + QStringLiteral("Titre"));
  t->setWordWrap(false);
  t->setStyleSheet(QStringLiteral("color: palette(link);"));
  textes->addWidget(t);
  textes->addWidget(libelle::enveloppe(sousTitre, nullptr, "discret"));
  l->addLayout(textes, 1);
  return c;
}

QWidget* ParentDashboard::_enfantTile(const QJsonObject& enfant) {
  // The child is captured by value, so the tile does not depend on the list it was built from. A
  // child without "idm" opens under the school current at the click.
  auto* c = new CarteActionParent([this, enfant] {
    const GroupeEcoleParent* g = groupeCourant();
    const QString idm = portail::texte(enfant, QStringLiteral("idm"));
    if (auto* nav = Navigateur::de(this))
      nav->push(QStringLiteral("ParentEnfantScreen"), {{QStringLiteral("telephone"), _telephone},
                                                       {QStringLiteral("idm"), idm.isEmpty() ? _ecole : idm},
                                                       {QStringLiteral("ecole"), g ? g->nom : QString()},
                                                       {QStringLiteral("enfant"), enfant.toVariantMap()}});
  });
  c->setObjectName(QStringLiteral("tuileEnfant"));
  c->setProperty("role", "carte");
  auto* l = new QHBoxLayout(c);
  l->addWidget(new AvatarEnfant(enfant, 25));
  auto* textes = new QVBoxLayout;
  const QString nom = portail::texte(enfant, QStringLiteral("nom_complet"));
  auto* n = grasAccueilParent(nom.isEmpty() ? QStringLiteral("Apprenant") : nom);
  n->setObjectName(QStringLiteral("nomEnfant"));
  textes->addWidget(n);
  const QString sous = portail::ligneClasse(enfant);
  if (!sous.isEmpty()) textes->addWidget(libelle::enveloppe(sous, nullptr, "discret"));
  l->addLayout(textes, 1);
  l->addWidget(new QLabel(QStringLiteral("›")));
  return c;
}

QWidget* ParentDashboard::_situationSection() {
  auto* w = new QWidget;
  w->setObjectName(QStringLiteral("sectionSituation"));
  auto* l = disposition::colonne(w, {0, 8, 0, 0});
  auto* entete = new QHBoxLayout;
  entete->addWidget(grasAccueilParent(QStringLiteral("👛 Frais déjà payés")));
  if (_situLoading) {
    auto* b = new QProgressBar;
    b->setObjectName(QStringLiteral("chargementSituation"));
    // An empty range makes QProgressBar a busy indicator, as the duration is unknown.
    b->setRange(0, 0);
    b->setMaximumSize(60, 8);
    b->setTextVisible(false);
    entete->addWidget(b);
  }
  entete->addStretch();
  if (!_annees.isEmpty()) entete->addWidget(_anneeSelectorSitu());
  l->addLayout(entete);
  // While a request runs, the rows already held stay drawn and the text about no fees is held
  // back, since nothing is known yet.
  if (_situLoading || !_situation.isEmpty()) {
    // One block per currency, in the order of first appearance, because amounts in different
    // currencies cannot be added. Rows in USD, CDF, USD give a USD block with two rows, then a CDF
    // block with one.
    QStringList devises;
    for (const QJsonObject& r : _situation) {
      const QString d = portail::texte(r, QStringLiteral("devise"));
      if (!devises.contains(d)) devises.append(d);
    }
    for (const QString& d : devises) {
      QList<QJsonObject> lignes;
      for (const QJsonObject& r : _situation)
        if (portail::texte(r, QStringLiteral("devise")) == d) lignes.append(r);
      l->addWidget(_deviseGroup(d, lignes));
    }
  } else {
    auto* vide = libelle::enveloppe(QStringLiteral("Aucun frais payé pour le moment."), nullptr, "encadre");
    vide->setObjectName(QStringLiteral("aucunFrais"));
    l->addWidget(vide);
  }
  return w;
}

QWidget* ParentDashboard::_anneeSelectorSitu() {
  auto* c = new QComboBox;
  c->setObjectName(QStringLiteral("anneeSituation"));
  c->setPlaceholderText(QStringLiteral("📅 Année"));
  c->addItems(_annees);
  // indexOf() gives -1 when no year is known; the box then has no current entry and shows its
  // placeholder.
  c->setCurrentIndex(_annees.indexOf(_annee));
  connect(c, &QComboBox::activated, this, [this, c](int i) {
    if (i >= 0) choisirAnnee(c->itemText(i));
  });
  return c;
}

QWidget* ParentDashboard::_deviseGroup(const QString& devise, const QList<QJsonObject>& lignes) {
  // Totals of this currency's rows. The paid total goes in the band at the top, and both serve in
  // the footer.
  double du = 0, paye = 0;
  for (const QJsonObject& r : lignes) {
    du += portail::nombre(r, QStringLiteral("du"));
    paye += portail::nombre(r, QStringLiteral("paye"));
  }
  auto* w = carte::cadre(nullptr, QStringLiteral("blocDevise_") + devise);
  auto* l = disposition::colonne(w, {0, 0, 0, 8});
  auto* bande = surface::cadre(nullptr, "barre");
  auto* bl = new QHBoxLayout(bande);
  auto* puce = new QLabel(devise);
  puce->setObjectName(QStringLiteral("codeDevise"));
  puce->setStyleSheet(QStringLiteral("border:1px solid white;border-radius:8px;padding:1px 8px;"));
  bl->addWidget(puce);
  bl->addStretch();
  auto* totalPaye = new QLabel(QStringLiteral("Payé ") + montants::formatEcole(paye, devise));
  totalPaye->setObjectName(QStringLiteral("totalPaye"));
  bl->addWidget(totalPaye);
  l->addWidget(bande);
  for (const QJsonObject& r : lignes) {
    auto* ligne = new QWidget;
    ligne->setObjectName(QStringLiteral("ligneFrais"));
    auto* ll = disposition::colonne(ligne, {12, 6, 12, 6});
    auto* haut = new QHBoxLayout;
    const QString libelle = r.contains(QStringLiteral("libelle"))
                                ? portail::texte(r, QStringLiteral("libelle"))
                                : QStringLiteral("Frais");
    haut->addWidget(grasAccueilParent(libelle), 1);
    // One verdict gives the label and the colour, and that colour serves again for the balance
    // figure, so the three always agree on a row.
    const bool ok = regle(r);
    auto* statut = new QLabel(ok ? QStringLiteral("Réglé") : QStringLiteral("Reste"));
    statut->setObjectName(QStringLiteral("statutFrais"));
    const QColor c = ok ? vertRegle() : orangeReste();
    statut->setStyleSheet(
        QStringLiteral("color:%1;background:rgba(%2,%3,%4,40);border-radius:8px;padding:1px 8px;")
            .arg(c.name())
            .arg(c.red())
            .arg(c.green())
            .arg(c.blue()));
    haut->addWidget(statut);
    ll->addLayout(haut);
    auto* stats = new QHBoxLayout;
    stats->addWidget(_miniStat(QStringLiteral("Dû"),
                               montants::formatEcole(portail::nombre(r, QStringLiteral("du")), devise),
                               bleuGrisDu()));
    stats->addWidget(_miniStat(QStringLiteral("Payé"),
                               montants::formatEcole(portail::nombre(r, QStringLiteral("paye")), devise),
                               vertRegle()));
    stats->addWidget(_miniStat(QStringLiteral("Solde"), montants::formatEcole(reste(r), devise), c));
    ll->addLayout(stats);
    l->addWidget(ligne);
  }
  // With a single row the footer would only repeat its figures. For rows of du 100 and 50 with
  // paye 60 and 50 it shows 150, 110 and a remainder of 40. The currency is passed for the last
  // amount only, so that it need not appear three times.
  if (lignes.size() > 1) {
    auto* pied =
        libelle::enveloppe(QStringLiteral("Total — Dû ") + montants::formatEcole(du, QString()).trimmed() +
                               QStringLiteral(" · Payé ") + montants::formatEcole(paye, QString()).trimmed() +
                               QStringLiteral(" · Reste ") + montants::formatEcole(du - paye, devise),
                           nullptr, "discret");
    pied->setObjectName(QStringLiteral("piedDevise"));
    pied->setContentsMargins(12, 0, 12, 0);
    l->addWidget(pied);
  }
  return w;
}

QWidget* ParentDashboard::_miniStat(const QString& legende, const QString& valeur, const QColor& couleur) {
  auto* w = new QWidget;
  auto* l = disposition::colonne(w, {}, 0);
  l->addWidget(libelle::enveloppe(legende, nullptr, "petit"));
  auto* v = new QLabel(valeur);
  // The legend is part of the name, which tells the three figures of a row apart: "statDû",
  // "statPayé" and "statSolde".
  v->setObjectName(QStringLiteral("stat") + legende);
  v->setStyleSheet(QStringLiteral("color:%1;font-weight:600;").arg(couleur.name()));
  l->addWidget(v);
  return w;
}
