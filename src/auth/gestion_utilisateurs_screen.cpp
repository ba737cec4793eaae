/*
 * Shows the users as a searchable grid of cards and lets an admin add, edit, delete, import and
 * export them. Rows flow one way: chargerUtilisateurs() fills _tous, filtrer() copies the matches
 * into _filtres, and afficherListe() builds the cards from those. Work that waits runs as
 * coroutines, which hold a QPointer to the screen and test it after a wait before touching
 * members. FormulaireUtilisateur is the sheet for adding and editing; it saves through the
 * screen's service, shares its _busy flag and asks it to reload after a success.
 */
#include "auth/gestion_utilisateurs_screen.h"

#include <qcoro/qcorosignal.h>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QToolButton>
#include <QUrlQuery>
#include <QVBoxLayout>

#include "auth/permissions_utilisateur.h"
#include "auth/roles_utilisateur.h"
#include "core/database_service.h"
#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "ui/anneau.h"
#include "ui/barre_message.h"
#include "ui/barre_titre.h"
#include "ui/bouton.h"
#include "ui/bouton_occupe.h"
#include "ui/champ_telephone_whatsapp.h"
#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/disposition.h"
#include "ui/images.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/saisie.h"
#include "ui/surface.h"
#include "ui/theme.h"

namespace {
// One opener shared by all instances of the screen. It starts empty, and localiser() then falls
// back to its other ways of showing the map.
std::function<void(const QUrl&)>& ouvreurCarteUtilisateurs() {
  static std::function<void(const QUrl&)> f;
  return f;
}

// A round badge with the first letter of the name, in the role's colour.
class PastilleUtilisateur : public QWidget {
 public:
  PastilleUtilisateur(const QString& lettre, const QString& teinte, QWidget* parent)
      : QWidget(parent), _lettre(lettre), _teinte(teinte) {
    setFixedSize(44, 44);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(theme::teinte(_teinte));
    // Drawn one pixel inside the widget, so the smoothed edge of the circle is not cut off. The
    // pen is off here and turned on again for the letter.
    p.drawEllipse(rect().adjusted(1, 1, -1, -1));
    QFont f = font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.3);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(rect(), Qt::AlignCenter, _lettre);
  }

 private:
  QString _lettre;
  QString _teinte;
};
}  // namespace

namespace gestionUtilisateursScreen {
namespace {
// Takes the name given by roles::signeRole(), not the role as stored; any name other than the two
// tested gets the plain dot.
QString signe(const QString& nom) {
  if (nom == QLatin1String("admin")) return QStringLiteral("★");
  if (nom == QLatin1String("stock")) return QStringLiteral("▦");
  return QStringLiteral("●");
}
}  // namespace
}  // namespace gestionUtilisateursScreen

// --- GestionUtilisateursScreen

void GestionUtilisateursScreen::setOuvreurCarte(std::function<void(const QUrl&)> ouvreur) {
  ouvreurCarteUtilisateurs() = std::move(ouvreur);
}

// The service is built from _ctx, so _ctx has to be declared before _service in the class: members
// are initialised in the order of their declaration.
GestionUtilisateursScreen::GestionUtilisateursScreen(QWidget* parent)
    : QWidget(parent), _ctx(ContexteUtilisateurs::depuisPreferences()), _service(_ctx) {
  setObjectName(QStringLiteral("GestionUtilisateursScreen"));
  setAutoFillBackground(true);
  auto* racine = disposition::colonne(this, {}, 0);

  _barre = new QWidget(this);
  _barre->setObjectName(QStringLiteral("barreUtilisateurs"));
  _barre->setAttribute(Qt::WA_StyledBackground);
  auto* lb = disposition::ligne(_barre, {8, 10, 12, 10});
  lb->addWidget(boutonRetour(this, _barre));
  auto* logo = new QLabel(_barre);
  logo->setPixmap(images::pixmap(QStringLiteral("assets/images/logomeruva_sombre.png"), QSize(34, 34),
                                 devicePixelRatioF()));
  // A null pixmap means the dark logo could not be loaded; the other one takes its place.
  if (logo->pixmap().isNull())
    logo->setPixmap(
        images::pixmap(QStringLiteral("assets/images/logomeruva.png"), QSize(34, 34), devicePixelRatioF()));
  lb->addWidget(logo);
  _titre = libelle::simple(QStringLiteral("Utilisateurs"), _barre, "titre");
  _titre->setObjectName(QStringLiteral("titreUtilisateurs"));
  lb->addWidget(_titre);
  lb->addStretch();
  // Without the admin role neither this menu nor the floating button is built, which is why
  // resizeEvent() and setBusy() test _ajouter before using it.
  if (_ctx.estAdmin()) {
    _menu = new QToolButton(_barre);
    _menu->setObjectName(QStringLiteral("menuUtilisateurs"));
    _menu->setText(QStringLiteral("⋮"));
    _menu->setPopupMode(QToolButton::InstantPopup);
    _menu->setAutoRaise(true);
    auto* m = new QMenu(_menu);
    m->setObjectName(QStringLiteral("menuUtilisateursListe"));
    m->addAction(QStringLiteral("Ajouter un utilisateur"), this, [this] {
       showAddModal();
     })->setData(QStringLiteral("add"));
    m->addAction(QStringLiteral("Importer les utilisateurs"), this, [this] {
       lancerTache(importer(), QStringLiteral("Import des utilisateurs"));
     })->setData(QStringLiteral("import"));
    m->addAction(QStringLiteral("Exporter les utilisateurs"), this, [this] {
       lancerTache(exporter(), QStringLiteral("Export des utilisateurs"));
     })->setData(QStringLiteral("export"));
    m->addAction(QStringLiteral("Horaires de service"), this, [this] {
       Navigateur::de(this)->push(QStringLiteral("HorairesServiceScreen"));
     })->setData(QStringLiteral("horaires"));
    _menu->setMenu(m);
    lb->addWidget(_menu);
  }
  racine->addWidget(_barre);

  auto* corps = disposition::colonne(nullptr, {16, 12, 16, 12}, 8);
  _recherche = saisie::champ(this, QStringLiteral("rechercheUtilisateurs"),
                             QStringLiteral("Rechercher un utilisateur..."));
  _recherche->setClearButtonEnabled(true);
  _recherche->setMinimumHeight(38);
  connect(_recherche, &QLineEdit::textChanged, this, [this] { filtrer(); });
  corps->addWidget(_recherche);

  auto* ligneCompte = new QHBoxLayout;
  _compte = libelle::simple({}, this);
  _compte->setObjectName(QStringLiteral("compteUtilisateurs"));
  _mode =
      libelle::simple(_ctx.enLigne ? QString::fromUtf8("☁ En ligne") : QString::fromUtf8("⛁ Local"), this);
  _mode->setObjectName(QStringLiteral("modeUtilisateurs"));
  ligneCompte->addWidget(_compte);
  ligneCompte->addStretch();
  ligneCompte->addWidget(_mode);
  corps->addLayout(ligneCompte);

  // afficherListe() picks the pages by number, so the order in which they are added counts: 0 the
  // ring, 1 the empty notice, 2 the grid of cards.
  _zone = new QStackedWidget(this);
  auto* attente = new QWidget(_zone);
  auto* la = new QVBoxLayout(attente);
  auto* anneau = new Anneau(36, attente);
  anneau->setObjectName(QStringLiteral("chargementUtilisateurs"));
  la->addStretch();
  la->addWidget(anneau, 0, Qt::AlignCenter);
  la->addStretch();
  _zone->addWidget(attente);
  auto* vide = new QWidget(_zone);
  vide->setObjectName(QStringLiteral("aucunUtilisateur"));
  auto* lv = new QVBoxLayout(vide);
  auto* signe = libelle::simple(QStringLiteral("👥"), vide);
  signe->setObjectName(QStringLiteral("signeAucunUtilisateur"));
  signe->setAlignment(Qt::AlignCenter);
  QFont fs = signe->font();
  fs.setPointSizeF(fs.pointSizeF() * 3);
  signe->setFont(fs);
  lv->addStretch();
  lv->addWidget(signe);
  auto* texteVide = libelle::simple(QStringLiteral("Aucun utilisateur trouvé"), vide);
  texteVide->setAlignment(Qt::AlignCenter);
  lv->addWidget(texteVide);
  lv->addStretch();
  _zone->addWidget(vide);
  _defilement = defilement::zone(_zone, QStringLiteral("listeUtilisateurs"));
  _grilleHote = new QWidget;
  _grille = new QGridLayout(_grilleHote);
  // The bottom margin lets the last card scroll clear of the floating button, which is at least 44
  // high and sits 20 above the edge: 64 in all, under the 72 kept free.
  _grille->setContentsMargins(0, 0, 0, 72);
  _grille->setSpacing(10);
  _defilement->setWidget(_grilleHote);
  _zone->addWidget(_defilement);
  corps->addWidget(_zone, 1);
  racine->addLayout(corps, 1);

  if (_ctx.estAdmin()) {
    // Belongs to no layout: resizeEvent() places it over the list and keeps it in the corner.
    _ajouter =
        bouton::simple(QStringLiteral("+  Ajouter"), this, "primaire", QStringLiteral("boutonAjouter"));
    _ajouter->setCursor(Qt::PointingHandCursor);
    _ajouter->setMinimumHeight(44);
    connect(_ajouter, &QPushButton::clicked, this, [this] { showAddModal(); });
  }
  // Desktop stand-in for pulling the list down.
  auto* actualiser = new QShortcut(QKeySequence::Refresh, this);
  connect(actualiser, &QShortcut::activated, this, [this] { fetchUsers(); });
  clavier::premierFocus(this, _recherche);
  clavier::retour(this);

  _barre->setProperty("role", "barre");
  _compte->setProperty("role", "discret");
  _mode->setProperty("role", "accent");
  _grilleHote->setProperty("role", "transparent");
  _defilement->viewport()->setAutoFillBackground(false);
  // Kept at the end because setLoading() redraws at once and needs the labels, the pages and the
  // grid to exist. It shows the ring while init() opens the database, before chargerUtilisateurs()
  // sets the same state itself.
  setLoading(true);
  lancerTache(init(), QStringLiteral("Gestion des utilisateurs"));
}

// The sheet is a child of the window, not of this screen, so Qt would not delete it along with the
// screen.
GestionUtilisateursScreen::~GestionUtilisateursScreen() {
  if (_formulaire) _formulaire->deleteLater();
}

void GestionUtilisateursScreen::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  if (_ajouter) {
    _ajouter->adjustSize();
    // For a screen of 800 by 600 and a button of 120 by 44, the corner falls at (660, 536).
    // raise() then keeps the button above the list it overlaps.
    _ajouter->move(width() - _ajouter->width() - 20, height() - _ajouter->height() - 20);
    _ajouter->raise();
  }
  // Must be the same test as in afficherListe(): with two different limits, some widths would
  // rebuild all the cards at each resize. A width of 700 gives one column, 701 gives two.
  const int colonnes = _zone->width() > 700 ? 2 : 1;
  if (colonnes != _colonnes) afficherListe();
}

// Opens the database before the first load, and fetches the branches before the users so that the
// sheet has its choices. In local mode _succursales is left as it is and the sheet shows no choice
// of branch.
QCoro::Task<> GestionUtilisateursScreen::init() {
  QPointer<GestionUtilisateursScreen> self(this);
  co_await DatabaseService::instance().database();
  if (!self) co_return;
  if (_ctx.enLigne) {
    // Held in a local first: assigning the awaited result straight to _succursales would write to
    // the screen before `self` is tested.
    auto liste = co_await UtilisateursService::loadSuccursalesList(_ctx.idm, true);
    if (!self) co_return;
    _succursales = liste;
  }
  co_await chargerUtilisateurs();
}

void GestionUtilisateursScreen::fetchUsers() {
  lancerTache(chargerUtilisateurs(), QStringLiteral("Liste des utilisateurs"));
}

// Loads the rows and shows them, keeping the former ones when nothing could be read. Calls may
// overlap, for instance a refresh during the first load, so each takes its own number from
// _requete.
QCoro::Task<> GestionUtilisateursScreen::chargerUtilisateurs() {
  QPointer<GestionUtilisateursScreen> self(this);
  const int requete = ++_requete;
  setLoading(true);
  QString erreur;
  std::optional<Rows> lus;
  try {
    if (_ctx.enLigne) {
      lus = co_await _service.fetchOnline();
    } else {
      // The local rows are put in `lus` before the server is asked for positions. If that request
      // throws, the assignment does not take place and the plain local rows are still shown, along
      // with the error.
      lus = _service.fetchOffline();
      if (!self) co_return;
      lus = co_await _service.enrichWithServerCoords(*lus);
    }
  } catch (const std::exception& e) {
    // Only kept here; it is shown further down, once this load is known to be the latest and the
    // screen still exists.
    erreur = texteErreur(e);
  }
  // Only the latest load is shown: an older answer arriving late is dropped.
  if (!self || requete != _requete) co_return;
  // With loads 1 and 2 running, the answer to 1 finds _requete at 2 and has already left above,
  // without its error message and without hiding the ring. When the online read fails, `lus` is
  // empty and the former list stays.
  if (lus) _tous = *lus;
  if (!erreur.isEmpty()) toast(QStringLiteral("Erreur chargement: ") + erreur, true);
  setLoading(false);
  filtrer();
  Q_EMIT listeChargee();
}

// Rebuilds _filtres from the whole of _tous, so clearing the search brings everyone back in the
// loaded order. Case and outer spaces do not count: "  DUP " becomes "dup" and keeps "Dupont". The
// name, the username and the role as stored are searched, not the telephone or the branch.
void GestionUtilisateursScreen::filtrer() {
  const QString q = _recherche->text().toLower().trimmed();
  _filtres.clear();
  for (const Row& u : _tous) {
    if (q.isEmpty() || enTexte::valeur(u.value(QStringLiteral("nom"))).toLower().contains(q) ||
        enTexte::valeur(u.value(QStringLiteral("username"))).toLower().contains(q) ||
        enTexte::valeur(u.value(QStringLiteral("role"))).toLower().contains(q))
      _filtres.append(u);
  }
  afficherListe();
}

void GestionUtilisateursScreen::setLoading(bool l) {
  _loading = l;
  afficherListe();
}

// The button is only the visible half. FormulaireUtilisateur::enregistrer() reads the flag and
// does nothing while it is set, so a save cannot start during a deletion or another save.
void GestionUtilisateursScreen::setBusy(bool b) {
  _busy = b;
  if (_ajouter) _ajouter->setEnabled(!b);
}

void GestionUtilisateursScreen::afficherListe() {
  _compte->setVisible(!_loading);
  _mode->setVisible(!_loading);
  // Counts the rows left by the search, not all the users. Zero and one take the singular: "0
  // utilisateur", "1 utilisateur", "2 utilisateurs".
  const int n = int(_filtres.size());
  _compte->setText(QString::number(n) + QStringLiteral(" utilisateur") +
                   (n >= 2 ? QString::fromUtf8("s") : QString()));
  // The former cards stay in their hidden page during a load; they are replaced only when there
  // are rows to show again.
  if (_loading) {
    _zone->setCurrentIndex(0);
    return;
  }
  if (_filtres.isEmpty()) {
    _zone->setCurrentIndex(1);
    return;
  }
  // Deleting the layout item does not delete its widget, so the card goes separately.
  // deleteLater() lets an event still being handled inside a card finish first.
  while (QLayoutItem* item = _grille->takeAt(0)) {
    if (item->widget()) item->widget()->deleteLater();
    delete item;
  }
  // Recorded for resizeEvent(), which rebuilds only when the count would change. With two columns,
  // the fourth card (i = 3) lands at row 1, column 1.
  _colonnes = _zone->width() > 700 ? 2 : 1;
  for (int i = 0; i < n; ++i)
    _grille->addWidget(carteUtilisateur(_filtres.at(i)), i / _colonnes, i % _colonnes);
  _grille->setRowStretch(_grille->rowCount(), 1);
  _zone->setCurrentIndex(2);
}

// Builds one card from a row. The buttons keep their own copy of the row, so they do not depend on
// _filtres, which a search or a reload replaces. The card has no parent yet; adding it to the grid
// gives it one.
QWidget* GestionUtilisateursScreen::carteUtilisateur(const Row& u) {
  auto* carte = new QFrame;
  carte->setObjectName(QStringLiteral("carteUtilisateur"));
  carte->setProperty("username", enTexte::valeur(u.value(QStringLiteral("username"))));
  carte->setProperty("role", "carte");
  auto* l = disposition::ligne(carte, {12, 12, 8, 12}, 12);
  const QString role = enTexte::valeur(u.value(QStringLiteral("role")));
  const QString nom = enTexte::valeur(u.value(QStringLiteral("nom")));
  l->addWidget(new PastilleUtilisateur(nom.isEmpty() ? QString::fromUtf8("?") : nom.left(1).toUpper(),
                                       roles::signeRole(role), carte),
               0, Qt::AlignTop);

  auto* infos = disposition::colonne(3);
  auto* ligneTitre = new QHBoxLayout;
  auto* titre =
      libelle::simple(enTexte::valeur(u.value(QStringLiteral("civilite"))) + QLatin1Char(' ') + nom, carte);
  titre->setObjectName(QStringLiteral("titreCarte"));
  QFont ft = titre->font();
  ft.setWeight(QFont::DemiBold);
  ft.setPixelSize(15);
  titre->setFont(ft);
  // The Ignored policy keeps a long name from widening the card, while the minimum keeps part of
  // it in view.
  titre->setMinimumWidth(40);
  titre->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  titre->setToolTip(titre->text());
  // The order matters: the font is set before the text is measured, and the tooltip takes the full
  // text before the label is cut to 260 pixels.
  const QString complet = titre->text();
  titre->setText(titre->fontMetrics().elidedText(complet, Qt::ElideRight, 260));
  ligneTitre->addWidget(titre, 1);
  auto* badge = libelle::simple(
      gestionUtilisateursScreen::signe(roles::signeRole(role)) + QLatin1Char(' ') + role, carte, "badge");
  badge->setObjectName(QStringLiteral("badgeRole"));
  badge->setProperty("teinte", roles::signeRole(role));
  ligneTitre->addWidget(badge, 0, Qt::AlignVCenter);
  infos->addLayout(ligneTitre);

  // An empty value adds no line at all, so a card is only as tall as what is known of the user.
  auto ajouterLigne = [&](const QString& signe, const QString& texte, const QString& nomObjet) {
    if (texte.isEmpty()) return;
    auto* lab = libelle::simple(signe + QStringLiteral("  ") + texte, carte, "discret");
    lab->setObjectName(nomObjet);
    infos->addWidget(lab);
  };
  ajouterLigne(QStringLiteral("✉"), enTexte::valeur(u.value(QStringLiteral("username"))),
               QStringLiteral("ligneUsername"));
  ajouterLigne(QStringLiteral("☎"), enTexte::valeur(u.value(QStringLiteral("tel_agent"))),
               QStringLiteral("ligneTelephone"));
  // Rows name the branch under one of two keys; `nom_succursale` wins when both are filled.
  QString succursale = enTexte::valeur(u.value(QStringLiteral("nom_succursale")));
  if (succursale.isEmpty()) succursale = enTexte::valeur(u.value(QStringLiteral("nomsuccursale")));
  ajouterLigne(QStringLiteral("⌂"), succursale, QStringLiteral("ligneSuccursale"));
  // Not passed through ajouterLigne(), as there is a text even without a date: formatLocDate()
  // then says that no position was recorded.
  auto* position = libelle::simple(
      QStringLiteral("⚲  ") + formatLocDate(u.value(QStringLiteral("date_derniere_localisation"))), carte,
      "petit");
  position->setObjectName(QStringLiteral("lignePosition"));
  infos->addWidget(position);
  l->addLayout(infos, 1);

  auto* actions = new QVBoxLayout;
  auto* localiser = bouton::outil(QStringLiteral("◎"), QStringLiteral("Localiser"), carte,
                                  QStringLiteral("boutonLocaliser"), "icone-accent");
  localiser->setAutoRaise(true);
  // `this->` is needed because the local button has the same name as the method and hides it.
  connect(localiser, &QToolButton::clicked, this, [this, u] { this->localiser(u); });
  actions->addWidget(localiser);
  if (_ctx.estAdmin()) {
    auto* menu = new QToolButton(carte);
    menu->setObjectName(QStringLiteral("menuCarte"));
    menu->setText(QStringLiteral("⋮"));
    menu->setAutoRaise(true);
    menu->setPopupMode(QToolButton::InstantPopup);
    menu->setProperty("role", "icone");
    auto* m = new QMenu(menu);
    m->addAction(QStringLiteral("Modifier"), this, [this, u] {
       showEditModal(u);
     })->setData(QStringLiteral("edit"));
    // Administrators get no delete entry; deleteUser() tests the role again for calls that do not
    // come from this menu.
    if (role != roles::kAdmin) {
      QAction* supprimer = m->addAction(QStringLiteral("Supprimer"), this, [this, u] { deleteUser(u); });
      supprimer->setData(QStringLiteral("delete"));
      QFont f = m->font();
      supprimer->setFont(f);
      m->setProperty("role", "suppression");
    }
    menu->setMenu(m);
    actions->addWidget(menu);
  }
  actions->addStretch();
  l->addLayout(actions);
  return carte;
}

// Works on the text alone, with no conversion to a date or a time zone. "2024-03-05 14:07:33"
// splits into a day and a time, and gives "Position mise à jour le 05/03/2024 à 14:07".
QString GestionUtilisateursScreen::formatLocDate(const QVariant& valeur) {
  const QString v = valeur.isNull() ? QString() : valeur.toString().trimmed();
  // Several forms stand for no date: null, blank text, the word "null" and the all-zero date, with
  // or without a time after it.
  if (v.isEmpty() || v == QStringLiteral("null") || v.startsWith(QStringLiteral("0000-00-00")))
    return QStringLiteral("Position jamais enregistrée");
  const QStringList parties = v.split(QLatin1Char(' '), Qt::SkipEmptyParts);
  // A time shorter than five characters is dropped: "2024-03-05 9:07" shows the day only.
  const QString heure = parties.size() > 1 && parties.at(1).size() >= 5 ? parties.at(1).left(5) : QString();
  const QStringList date = parties.value(0).split(QLatin1Char('-'));
  // Text that does not split into three parts at the dashes is shown as it came rather than
  // rearranged.
  if (date.size() != 3) return QStringLiteral("Position mise à jour le ") + v;
  QString ligne = QStringLiteral("Position mise à jour le ") + date.at(2) + QLatin1Char('/') + date.at(1) +
                  QLatin1Char('/') + date.at(0);
  if (!heure.isEmpty()) ligne += QStringLiteral(" à ") + heure;
  return ligne;
}

// Builds the map address, or an empty QUrl when a coordinate is absent, which localiser() takes as
// no position. With -4.32, 15.31, "Mme", "Ilunga" and the commune "Gombe", the query is
// q=-4.32,15.31(Mme%20Ilunga%2C%20Gombe)&t=k&z=16.
QUrl GestionUtilisateursScreen::adresseCarte(const Row& u) {
  const QString lat = enTexte::valeur(u.value(QStringLiteral("latitude"))).trimmed();
  const QString lng = enTexte::valeur(u.value(QStringLiteral("longitude"))).trimmed();
  // A coordinate that was never set may be stored as zero, so "0" and "0.0" count as absent just
  // like empty text. One absent coordinate is enough to give up.
  auto absente = [](const QString& s) {
    return s.isEmpty() || s == QStringLiteral("0") || s == QStringLiteral("0.0");
  };
  if (absente(lat) || absente(lng)) return {};
  // Title and name are joined by a space into one piece, then the places follow after commas.
  // Empty parts are skipped first, so no stray comma appears.
  QStringList nom;
  for (const char* c : {"civilite", "nom"}) {
    const QString t = enTexte::valeur(u.value(QString::fromLatin1(c))).trimmed();
    if (!t.isEmpty()) nom << t;
  }
  QStringList morceaux;
  if (!nom.isEmpty()) morceaux << nom.join(QLatin1Char(' '));
  for (const char* c : {"etat", "pays", "commune"}) {
    const QString t = enTexte::valeur(u.value(QString::fromLatin1(c))).trimmed();
    if (!t.isEmpty()) morceaux << t;
  }
  QString libelle = morceaux.isEmpty() ? QString::fromUtf8("Position") : morceaux.join(QStringLiteral(", "));
  // Parentheses delimit the label in the query, so those inside it become spaces: "Ali (dépôt)"
  // ends up as "Ali  dépôt" once trimmed.
  libelle.replace(QLatin1Char('('), QLatin1Char(' ')).replace(QLatin1Char(')'), QLatin1Char(' '));
  libelle = libelle.trimmed();
  // The preference replaces the default host. "/maps" is appended as it stands, so the stored
  // value has to come without a final slash.
  const QString base = PreferencesStore::instance().texte(QString::fromLatin1(kCleServiceCarte),
                                                          QStringLiteral("https://maps.google.com"));
  QUrl url(base + QStringLiteral("/maps"));
  // The label is encoded before it is joined, so an "&" or "#" in a name stays in the label
  // instead of starting another part of the address. StrictMode then takes the query as already
  // encoded.
  url.setQuery(QStringLiteral("q=") + lat + QLatin1Char(',') + lng + QLatin1Char('(') +
                   QString::fromLatin1(QUrl::toPercentEncoding(libelle)) + QStringLiteral(")&t=k&z=16"),
               QUrl::StrictMode);
  return url;
}

void GestionUtilisateursScreen::localiser(const Row& u) {
  const QUrl url = adresseCarte(u);
  if (url.isEmpty()) {
    toast(QStringLiteral("Position non disponible pour cet utilisateur."), true);
    return;
  }
  // The first way available wins: the plugged opener, then the page inside the application if it
  // is registered, and last the desktop's own handler for links.
  if (ouvreurCarteUtilisateurs()) {
    ouvreurCarteUtilisateurs()(url);
  } else if (Pages::existe(QStringLiteral("CustomWebView"))) {
    Navigateur::de(this)->push(QStringLiteral("CustomWebView"), {{QStringLiteral("url"), url}});
  } else {
    QDesktopServices::openUrl(url);
  }
}

void GestionUtilisateursScreen::toast(const QString& message, bool erreur) {
  // A result that arrives while the screen is hidden is dropped without a message.
  if (!isVisible()) return;
  // An open sheet covers the screen, so the message goes over the sheet; otherwise it would show
  // behind it.
  QWidget* ou = _formulaire && _formulaire->isVisible() ? static_cast<QWidget*>(_formulaire) : this;
  BarreMessage::montrer(ou, message, 3000, erreur ? theme::kRougeErreur : theme::kVertSucces,
                        BarreMessage::Forme::Flottante);
}

// The buttons that lead here exist for admins only; the test covers direct calls too.
void GestionUtilisateursScreen::showAddModal() {
  if (!_ctx.estAdmin()) {
    toast(QStringLiteral("Seul un Admin peut ajouter des utilisateurs"), true);
    return;
  }
  ouvrirFormulaire(std::nullopt);
}

void GestionUtilisateursScreen::showEditModal(const Row& utilisateur) {
  if (!_ctx.estAdmin()) {
    toast(QStringLiteral("Seul un Admin peut modifier des utilisateurs"), true);
    return;
  }
  ouvrirFormulaire(utilisateur);
}

// Without a row the sheet adds a user, with one it edits that user. A sheet already open is closed
// first, so there is one at a time. open() returns at once: the saving is done by the sheet, and
// nothing here waits for its result.
void GestionUtilisateursScreen::ouvrirFormulaire(const std::optional<Row>& utilisateur) {
  if (_formulaire) _formulaire->close();
  auto* f = new FormulaireUtilisateur(this, utilisateur);
  f->setAttribute(Qt::WA_DeleteOnClose);
  _formulaire = f;
  f->open();
}

// Refuses on its own account, whatever the menus offer, before any confirmation is shown.
void GestionUtilisateursScreen::deleteUser(const Row& utilisateur) {
  if (!_ctx.estAdmin()) return;
  if (enTexte::valeur(utilisateur.value(QStringLiteral("role"))) == roles::kAdmin) {
    toast(QStringLiteral("Impossible de supprimer un administrateur"), true);
    return;
  }
  lancerTache(supprimer(utilisateur), QStringLiteral("Suppression d'un utilisateur"));
}

// The row is taken by value because the coroutine goes on after deleteUser() has returned and its
// reference may no longer hold.
QCoro::Task<> GestionUtilisateursScreen::supprimer(Row utilisateur) {
  QPointer<GestionUtilisateursScreen> self(this);
  const QString nom = enTexte::valeur(utilisateur.value(QStringLiteral("nom")));
  QPointer<QDialog> dlg = new QDialog(this);
  dlg->setObjectName(QStringLiteral("confirmationSuppression"));
  dlg->setWindowTitle(QStringLiteral("Confirmer la suppression"));
  // Deleted once its answer is read: deleting on close drops the queued finished signal.
  dlg->setMinimumWidth(360);
  auto* l = disposition::colonne(dlg, {22, 20, 22, 16}, 14);
  auto* titre = libelle::simple(QStringLiteral("Confirmer la suppression"), dlg, "titre");
  l->addWidget(titre);
  auto* texte =
      libelle::simple(QStringLiteral("Supprimer ") +
                          (nom.isEmpty() ? QString::fromUtf8("cet utilisateur") : nom) + QStringLiteral(" ?"),
                      dlg);
  texte->setObjectName(QStringLiteral("texteConfirmation"));
  texte->setWordWrap(true);
  l->addWidget(texte);
  auto* boutons = new QHBoxLayout;
  boutons->addStretch();
  auto* annuler =
      bouton::simple(QStringLiteral("Annuler"), dlg, "lien", QStringLiteral("boutonAnnulerSuppression"));
  annuler->setFlat(true);
  auto* confirmer = bouton::simple(QStringLiteral("Supprimer"), dlg, "danger",
                                   QStringLiteral("boutonConfirmerSuppression"));
  connect(annuler, &QPushButton::clicked, dlg, &QDialog::reject);
  connect(confirmer, &QPushButton::clicked, dlg, &QDialog::accept);
  boutons->addWidget(annuler);
  boutons->addWidget(confirmer);
  l->addLayout(boutons);
  dlg->open();
  // Waits for the answer without blocking the rest of the application. Cancel and Escape both end
  // in Rejected.
  const int reponse = co_await qCoro(dlg.data(), &QDialog::finished);
  // The dialog is a child of the screen and may have gone with it, hence its own guarded pointer.
  if (dlg) dlg->deleteLater();
  if (!self || reponse != QDialog::Accepted) co_return;

  setBusy(true);
  const IssueUtilisateurs issue = co_await _service.deleteUser(utilisateur);
  if (!self) co_return;
  toast(issue.message, issue.erreur);
  setBusy(false);
  Q_EMIT operationTerminee();
  // Reloaded only after a success; after a refusal the rows shown still stand.
  if (issue.ok) co_await chargerUtilisateurs();
}

// The ring covers the list while the import runs. Then the former rows come back under the current
// search, and only a successful import goes on to read the new ones.
QCoro::Task<> GestionUtilisateursScreen::importer() {
  QPointer<GestionUtilisateursScreen> self(this);
  setLoading(true);
  const IssueUtilisateurs issue = co_await _service.importFromServer();
  if (!self) co_return;
  toast(issue.message, issue.erreur);
  setLoading(false);
  filtrer();
  Q_EMIT operationTerminee();
  if (issue.ok) co_await chargerUtilisateurs();
}

QCoro::Task<> GestionUtilisateursScreen::exporter() {
  QPointer<GestionUtilisateursScreen> self(this);
  // An empty table says so before any progress is shown.
  setLoading(true);
  const IssueUtilisateurs issue = co_await _service.exportToServer();
  if (!self) co_return;
  toast(issue.message, issue.erreur);
  setLoading(false);
  filtrer();
  // Emitted for a refusal as well as for a success, so it tells that the operation ended, not that
  // it worked. It is not emitted when the screen went away in between.
  Q_EMIT operationTerminee();
}

// --- FormulaireUtilisateur

namespace gestionUtilisateursScreen {
namespace {
QLabel* titreSection(const QString& texte, QWidget* parent) {
  auto* l = libelle::simple(texte, parent, "sous-titre");
  l->setContentsMargins(0, 8, 0, 0);
  return l;
}

// The label serves as placeholder and as tooltip, since the placeholder disappears once something
// is typed.
QLineEdit* champ(const QString& libelle, const QString& nomObjet, const QString& valeur, QWidget* parent,
                 bool lectureSeule = false) {
  auto* c = new QLineEdit(valeur, parent);
  c->setObjectName(nomObjet);
  c->setPlaceholderText(libelle);
  c->setToolTip(libelle);
  c->setReadOnly(lectureSeule);
  c->setMinimumHeight(36);
  return c;
}

// Adding the field to this layout makes the new widget its parent, whichever one it was created
// with.
QWidget* avecLibelle(const QString& libelle, QWidget* champ, QWidget* parent) {
  auto* w = new QWidget(parent);
  auto* l = disposition::colonne(w, {}, 3);
  auto* lab = libelle::simple(libelle, w, "discret");
  l->addWidget(lab);
  l->addWidget(champ);
  return w;
}
}  // namespace
}  // namespace gestionUtilisateursScreen

// The sheet is a child of the window, which gives placer() the area to cover; the screen's
// destructor has to delete it for that reason. It is laid out once from the row, and its widgets
// then hold what is typed until enregistrer() reads them.
FormulaireUtilisateur::FormulaireUtilisateur(GestionUtilisateursScreen* ecran,
                                             const std::optional<Row>& utilisateur)
    : QDialog(ecran->window()), _ecran(ecran), _utilisateur(utilisateur) {
  setObjectName(QStringLiteral("formulaireUtilisateur"));
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  setAttribute(Qt::WA_TranslucentBackground, false);
  const bool edition = utilisateur.has_value();
  // An addition works on an empty row, so the same code fills both forms: each lookup finds
  // nothing and falls to its default, such as "Mr." or the plain user role.
  const Row u = utilisateur.value_or(Row());
  const ContexteUtilisateurs& ctx = ecran->_ctx;
  setProperty("role", "feuille");

  auto* racine = disposition::colonne(this, {0, 8, 0, 12});
  auto* poignee = new QFrame(this);
  poignee->setFixedSize(44, 5);
  poignee->setProperty("role", "poignee");
  racine->addWidget(poignee, 0, Qt::AlignHCenter);
  auto* entete = disposition::ligne(nullptr, {20, 4, 12, 0});
  auto* titre = libelle::simple(
      edition ? QString::fromUtf8("Modifier utilisateur") : QString::fromUtf8("Ajouter utilisateur"), this,
      "titre");
  titre->setObjectName(QStringLiteral("titreFormulaire"));
  entete->addWidget(titre);
  entete->addStretch();
  auto* fermer = new QToolButton(this);
  fermer->setObjectName(QStringLiteral("boutonFermerFormulaire"));
  fermer->setText(QStringLiteral("✕"));
  fermer->setAutoRaise(true);
  connect(fermer, &QToolButton::clicked, this, &QDialog::reject);
  entete->addWidget(fermer);
  racine->addLayout(entete);

  auto* defil = defilement::zone(this);
  auto* contenu = surface::fond(nullptr, "transparent", QStringLiteral("contenuFormulaire"));
  auto* l = disposition::colonne(contenu, {20, 4, 20, 8}, 8);
  defil->setWidget(contenu);
  racine->addWidget(defil, 1);

  l->addWidget(gestionUtilisateursScreen::titreSection(QStringLiteral("Informations de base"), contenu));
  auto* ligne1 = new QHBoxLayout;
  _nom = gestionUtilisateursScreen::champ(QStringLiteral("Nom et prénom"), QStringLiteral("champNom"),
                                          enTexte::valeur(u.value(QStringLiteral("nom"))), contenu);
  ligne1->addWidget(gestionUtilisateursScreen::avecLibelle(QStringLiteral("Nom et prénom"), _nom, contenu),
                    3);
  _civilite = new QComboBox(contenu);
  _civilite->setObjectName(QStringLiteral("choixCivilite"));
  _civilite->addItems({QStringLiteral("Mr."), QStringLiteral("Mme"), QStringLiteral("Mlle")});
  const QString civ = u.contains(QStringLiteral("civilite")) && !u.value(QStringLiteral("civilite")).isNull()
                          ? u.value(QStringLiteral("civilite")).toString()
                          : QString::fromUtf8("Mr.");
  // setCurrentText() on a list that cannot be edited only selects a text already in it. A stored
  // "Dr" is therefore added first; otherwise the list would stay on "Mr." and the next save would
  // write that.
  if (_civilite->findText(civ) < 0) _civilite->addItem(civ);
  _civilite->setCurrentText(civ);
  _civilite->setMinimumHeight(36);
  ligne1->addWidget(gestionUtilisateursScreen::avecLibelle(QStringLiteral("Civilité"), _civilite, contenu),
                    1);
  l->addLayout(ligne1);

  // The username of an administrator can be read here but not changed.
  _username = gestionUtilisateursScreen::champ(
      QStringLiteral("Email / Username"), QStringLiteral("champUsername"),
      enTexte::valeur(u.value(QStringLiteral("username"))), contenu,
      edition && enTexte::valeur(u.value(QStringLiteral("role"))) == roles::kAdmin);
  l->addWidget(
      gestionUtilisateursScreen::avecLibelle(QStringLiteral("Email / Username"), _username, contenu));

  const QString libMdp = edition ? QString::fromUtf8("Nouveau mot de passe (laisser vide = inchangé)")
                                 : QString::fromUtf8("Mot de passe");
  // Starts empty even when editing: the stored password is not shown. An empty field passes
  // verifier() in that case, and the label tells the user that it means no change.
  _motDePasse = gestionUtilisateursScreen::champ(libMdp, QStringLiteral("champMotDePasse"), {}, contenu);
  _motDePasse->setEchoMode(QLineEdit::Password);
  QAction* oeil = _motDePasse->addAction(QIcon(), QLineEdit::TrailingPosition);
  oeil->setObjectName(QStringLiteral("boutonOeil"));
  oeil->setText(QStringLiteral("👁"));
  oeil->setToolTip(QStringLiteral("Afficher"));
  connect(oeil, &QAction::triggered, this, [this] {
    _motDePasse->setEchoMode(_motDePasse->echoMode() == QLineEdit::Password ? QLineEdit::Normal
                                                                            : QLineEdit::Password);
  });
  l->addWidget(gestionUtilisateursScreen::avecLibelle(libMdp, _motDePasse, contenu));

  // Set from the row because the handler below runs only when the field reports a change; a save
  // that leaves the number alone sends this value back.
  _telephone = enTexte::valeur(u.value(QStringLiteral("tel_agent"))).trimmed();
  _tel = new ChampTelephoneWhatsapp(QStringLiteral("Téléphone (WhatsApp)"), contenu, true, _telephone);
  _tel->setObjectName(QStringLiteral("champTelephone"));
  connect(_tel, &ChampTelephoneWhatsapp::change, this,
          [this](const QString& numero, const QString&, const QString&, bool valide) {
            _telephone = numero;
            // An emptied number counts as valid, which makes the telephone optional; a number that
            // is present has to satisfy the field's own check.
            _telephoneValide = valide || numero.isEmpty();
          });
  l->addWidget(_tel);

  _sms = gestionUtilisateursScreen::champ(
      QStringLiteral("Nom expéditeur SMS (11 car. max, sans espace)"), QStringLiteral("champSmsSender"),
      enTexte::valeur(u.value(QStringLiteral("sms_sendername"))), contenu);
  // Limits typing only: a stored value that breaks the rule still blocks the save.
  _sms->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\S{0,11}")), _sms));
  l->addWidget(gestionUtilisateursScreen::avecLibelle(
      QStringLiteral("Nom expéditeur SMS (11 car. max, sans espace)"), _sms, contenu));

  auto* ligne2 = new QHBoxLayout;
  const QString role = u.contains(QStringLiteral("role")) && !u.value(QStringLiteral("role")).isNull()
                           ? u.value(QStringLiteral("role")).toString()
                           : roles::kUser;
  _role = new QComboBox(contenu);
  _role->setObjectName(QStringLiteral("choixRole"));
  // Each entry shows a label and carries the stored role as its data. enregistrer() reads the
  // data, so labels can change without touching what is saved.
  for (const auto& [valeur, texte] : roles::rolesProposes(ctx.secteur, role)) _role->addItem(texte, valeur);
  if (_role->findData(role) < 0) _role->addItem(role, role);  // kept unless another is chosen
  _role->setCurrentIndex(_role->findData(role));
  _role->setMinimumHeight(36);
  ligne2->addWidget(gestionUtilisateursScreen::avecLibelle(QStringLiteral("Rôle"), _role, contenu), 1);
  // A user keeps his own branch unless another one is picked: local rows name it `idsuc`.
  _idSuc = enTexte::valeur(u.value(QStringLiteral("id_suc")));
  if (_idSuc.isEmpty()) _idSuc = enTexte::valeur(u.value(QStringLiteral("idsuc")));
  // Reached for a new user or a row without a branch: the first branch loaded becomes the default.
  // If none was loaded, the value stays empty.
  if (_idSuc.isEmpty() && !ecran->_succursales.isEmpty()) _idSuc = ecran->_succursales.first().first;
  // Without this list, enregistrer() sends _idSuc as found above, so the user's branch survives a
  // save made in local mode.
  if (ctx.enLigne && !ecran->_succursales.isEmpty()) {
    _succursale = new QComboBox(contenu);
    _succursale->setObjectName(QStringLiteral("choixSuccursale"));
    for (const auto& [id, nom] : ecran->_succursales) _succursale->addItem(nom, id);
    // A branch missing from the loaded list is added, so that saving does not move the user
    // elsewhere. An id of 7 without a name in the row shows as "Succursale 7".
    if (_succursale->findData(_idSuc) < 0) {
      QString nom = enTexte::valeur(u.value(QStringLiteral("nom_succursale")));
      if (nom.isEmpty()) nom = enTexte::valeur(u.value(QStringLiteral("nomsuccursale")));
      _succursale->addItem(nom.isEmpty() ? QStringLiteral("Succursale ") + _idSuc : nom, _idSuc);
    }
    _succursale->setCurrentIndex(_succursale->findData(_idSuc));
    _succursale->setMinimumHeight(36);
    ligne2->addWidget(
        gestionUtilisateursScreen::avecLibelle(QStringLiteral("Succursale"), _succursale, contenu), 1);
  }
  l->addLayout(ligne2);

  // Permissions can be set only on an existing user; for an addition _switches stays empty and
  // enregistrer() sends no flags.
  if (edition) {
    l->addWidget(gestionUtilisateursScreen::titreSection(QStringLiteral("Permissions"), contenu));
    const bool epargne = permissions::estSecteurEpargne(ctx.secteur);
    for (const PermDef& d : permissions::permDefsActives(ctx.secteur)) {
      // The heading and its note go in just before the first savings permission. They stand above
      // the whole group as long as permDefsActives() gives those permissions one after the other,
      // beginning with that key.
      if (epargne && d.key == permissions::flagsEpargne().first().key) {
        l->addWidget(gestionUtilisateursScreen::titreSection(QStringLiteral("Épargne à la carte"), contenu));
        auto* note = libelle::simple(
            QStringLiteral("Ce que cet utilisateur peut faire, et ce qu'il a le droit de voir. Les "
                           "restrictions de vue s'appliquent partout, y compris dans les rapports."),
            contenu, "discret");
        note->setWordWrap(true);
        l->addWidget(note);
      }
      auto* sw = new QCheckBox(d.label, contenu);
      sw->setObjectName(QStringLiteral("switch_") + d.key);
      // A permission missing from the row arrives as an invalid QVariant, and accordee() decides
      // from the key what that means.
      sw->setChecked(permissions::accordee(d.key, u.value(d.key)));
      l->addWidget(sw);
      if (!d.aide.isEmpty()) {
        auto* aide = libelle::simple(d.aide, contenu, "petit");
        aide->setWordWrap(true);
        aide->setContentsMargins(26, 0, 0, 4);
        l->addWidget(aide);
      }
      // Kept by key: enregistrer() goes through this map and sends the state of every switch,
      // changed or not.
      _switches.insert(d.key, sw);
    }
  }
  l->addStretch();

  _enregistrer =
      new BoutonOccupe(edition ? QString::fromUtf8("💾 Enregistrer") : QString::fromUtf8("💾 Ajouter"), this);
  _enregistrer->setObjectName(QStringLiteral("boutonEnregistrer"));
  _enregistrer->setMinimumHeight(44);
  _enregistrer->setProperty("role", "primaire");
  connect(_enregistrer, &QPushButton::clicked, this,
          [this] { lancerTache(enregistrer(), QStringLiteral("Enregistrement d'un utilisateur")); });
  auto* bas = disposition::ligne(nullptr, {20, 8, 20, 0});
  bas->addWidget(_enregistrer);
  racine->addLayout(bas);
  clavier::premierFocus(this, _nom);
  clavier::actionPrincipale(this, _enregistrer);
}

void FormulaireUtilisateur::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  placer();
}

// A sheet rising from the bottom of the window.
void FormulaireUtilisateur::placer() {
  QWidget* fenetre = parentWidget();
  if (!fenetre) return;
  // The sheet is a window of its own, so its place is given in screen coordinates, not in those of
  // the parent.
  const QRect zone(fenetre->mapToGlobal(QPoint(0, 0)), fenetre->size());
  const int largeur = qMin(zone.width(), 640);
  // For a window of 1280 by 720 at (100, 50), the sheet is 640 by 662 and starts at (420, 108).
  // QRect::bottom() is the last row inside, here 769; the + 1 makes the sheet end level with the
  // window.
  const int hauteur = qMin(int(zone.height() * 0.92), 820);
  setGeometry(zone.x() + (zone.width() - largeur) / 2, zone.bottom() - hauteur + 1, largeur, hauteur);
}

// Returns the message of the first rule broken, or an empty string when the entry can be saved.
// The order of the tests decides which message shows when several rules are broken.
QString FormulaireUtilisateur::verifier() const {
  const QString nom = _nom->text().trimmed();
  const QString username = _username->text().trimmed();
  const QString sms = _sms->text().trimmed();
  if (nom.isEmpty() || username.isEmpty()) return QStringLiteral("Nom et email sont obligatoires");
  // Required only for an addition. Spaces alone count as empty here and in the length test, so in
  // an edit they leave the password unchanged, while "  abcde  " counts as five characters and is
  // refused.
  if (!_utilisateur && _motDePasse->text().trimmed().isEmpty())
    return QStringLiteral("Mot de passe obligatoire");
  // As the profile asks of its own: a new password, or a changed one, of six characters at least.
  if (!_motDePasse->text().trimmed().isEmpty() && _motDePasse->text().trimmed().size() < 6)
    return QStringLiteral("Le mot de passe doit contenir au moins 6 caractères");
  if (!_telephoneValide) return QStringLiteral("Numéro de téléphone invalide (format WhatsApp attendu).");
  // The text is trimmed before the test, so only spaces inside the name are refused; eleven
  // characters pass, twelve do not.
  if (!sms.isEmpty() && (sms.contains(QRegularExpression(QStringLiteral("\\s"))) || sms.size() > 11))
    return QStringLiteral("Nom expéditeur SMS : 11 caractères max, sans espace.");
  return {};
}

// Checks, saves, then reports through the screen. The sheet can be closed while the request runs
// and the screen can go away too, so each has its own guarded pointer, and after the wait the
// sheet's members are used only under `self`.
QCoro::Task<> FormulaireUtilisateur::enregistrer() {
  QPointer<FormulaireUtilisateur> self(this);
  QPointer<GestionUtilisateursScreen> ecran = _ecran;
  // Keeps a second click or the keyboard shortcut from sending the same entry twice, and a save
  // from starting while the screen deletes a user.
  if (!ecran || ecran->_busy) co_return;
  const QString erreur = verifier();
  if (!erreur.isEmpty()) {
    ecran->toast(erreur, true);
    co_return;
  }
  // Everything is read from the widgets before the first wait, because the sheet may be gone by
  // the time the answer arrives.
  SaisieUtilisateur s;
  s.civilite = _civilite->currentText();
  // Without a choice on the sheet, the branch worked out by the constructor is sent.
  s.idSuc = _succursale ? _succursale->currentData().toString() : _idSuc;
  s.nom = _nom->text().trimmed();
  s.password = _motDePasse->text().trimmed();
  s.role = _role->currentData().toString();
  s.smsSenderName = _sms->text().trimmed();
  s.tel = _telephone;
  s.username = _username->text().trimmed();
  // Only an edit carries an id and flags. _utilisateur also decides below between updating and
  // adding.
  if (_utilisateur) {
    s.id = enTexte::valeur((*_utilisateur).value(QStringLiteral("id")));
    for (auto it = _switches.cbegin(); it != _switches.cend(); ++it)
      s.flags.insert(it.key(), it.value()->isChecked());
  }
  ecran->setBusy(true);
  _enregistrer->setOccupe(true);
  IssueUtilisateurs issue;
  if (_utilisateur)
    issue = co_await ecran->_service.updateUser(s);
  else
    issue = co_await ecran->_service.addUser(s);
  // Only the loss of the screen ends the work here. If just the sheet was closed, the save still
  // took place, so the screen is released, told of the result and reloaded.
  if (!ecran) co_return;
  ecran->setBusy(false);
  if (self) _enregistrer->setOccupe(false);
  // A refusal keeps the sheet open with what was typed; the message shows over it.
  if (issue.ok && self) accept();
  // Comes after accept(), which hides the sheet: toast() then picks the screen for a success and
  // the sheet, still visible, for a refusal.
  ecran->toast(issue.message, issue.erreur);
  Q_EMIT ecran->operationTerminee();
  // The accepted sheet may be deleted during this wait; only locals of the coroutine are used from
  // here on.
  if (issue.ok) co_await ecran->chargerUtilisateurs();
}
