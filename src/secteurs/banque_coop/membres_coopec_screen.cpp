#include "secteurs/banque_coop/membres_coopec_screen.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <optional>

#include "core/connexion_sqlite.h"
#include "core/database_service.h"
#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/executor.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "core/travailleur_base.h"
#include "documents/icones_documents.h"
#include "secteurs/banque_coop/feuille_coopec.h"
#include "secteurs/banque_coop/member_form_sheet.h"
#include "secteurs/banque_coop/recevoir_membres_coopec.h"
#include "ui/anneau.h"
#include "ui/avis.h"
#include "ui/bouton.h"
#include "ui/carte_touchable.h"
#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/disposition.h"
#include "ui/images.h"
#include "ui/navigateur.h"
#include "ui/police.h"
#include "ui/question_confirmation.h"
#include "ui/saisie.h"
#include "ui/suivi_reception.h"
#include "ui/surface.h"

MembresCoopecScreen::MembresCoopecScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("MembresCoopecScreen"));
  auto* racine = disposition::colonne(this, {}, 0);

  auto* barre = surface::cadre(this, "barre", QStringLiteral("barreTitre"));
  auto* lb = disposition::colonne(barre, {8, 6, 8, 8});
  auto* haut = new QHBoxLayout;
  auto* retour =
      bouton::outil(QStringLiteral("←"), QStringLiteral("Retour"), barre, QStringLiteral("retour"));
  connect(retour, &QToolButton::clicked, this, &MembresCoopecScreen::retourAccueil);
  haut->addWidget(retour);
  auto* titre = feuilleCoopec::libelleNomme(QStringLiteral("Membres"), QStringLiteral("titre"), barre);
  QFont ft = titre->font();
  ft.setBold(true);
  ft.setPointSizeF(ft.pointSizeF() * 1.3);
  titre->setFont(ft);
  haut->addWidget(titre, 1);
  haut->addWidget(new ImageTheme(QStringLiteral("assets/images/logomeruva.png"), QSize(34, 30), barre));
  auto* menu = bouton::outil(QStringLiteral("⋮"), QStringLiteral("Menu"), barre, QStringLiteral("menuEcran"));
  menu->setPopupMode(QToolButton::InstantPopup);
  auto* entrees = new QMenu(menu);
  entrees->setObjectName(QStringLiteral("menuMembres"));
  QAction* actualiser = entrees->addAction(QStringLiteral("Actualiser"));
  actualiser->setObjectName(QStringLiteral("actualiser"));
  // The list is not reloaded: pulled members show at its next reload.
  connect(actualiser, &QAction::triggered, this, [this] {
    lancerTache(
        [](QPointer<QWidget> ecran) -> QCoro::Task<> {
          co_await recevoirCoopec::recevoirMembresEpargne(ecran);
        }(this),
        QStringLiteral("Membres coopec"));
  });
  menu->setMenu(entrees);
  haut->addWidget(menu);
  lb->addLayout(haut);
  _recherche = saisie::champ(barre, QStringLiteral("rechercheMembres"),
                             QStringLiteral("Rechercher par nom, prénom, téléphone..."));
  _recherche->addAction(iconeDocument(IconeDocument::recherche), QLineEdit::LeadingPosition);
  _recherche->setClearButtonEnabled(true);
  connect(_recherche, &QLineEdit::textChanged, this, [this] { loadMembres(); });
  lb->addWidget(_recherche);
  racine->addWidget(barre);

  _corps = new QStackedWidget(this);
  auto* attente = new QWidget(_corps);
  auto* la = new QVBoxLayout(attente);
  la->addWidget(new Anneau(40, attente), 0, Qt::AlignCenter);
  _corps->addWidget(attente);
  _erreur = feuilleCoopec::libelleNomme(QString(), QStringLiteral("erreurMembres"), _corps);
  _erreur->setAlignment(Qt::AlignCenter);
  _erreur->setWordWrap(true);
  _corps->addWidget(_erreur);
  auto* vide = feuilleCoopec::libelleNomme(QStringLiteral("Aucun membre trouvé"),
                                           QStringLiteral("aucunMembre"), _corps);
  vide->setAlignment(Qt::AlignCenter);
  vide->setProperty("role", "discret");
  _corps->addWidget(vide);
  auto* defile = defilement::zone(_corps, QStringLiteral("defilement"));
  auto* contenu = surface::fond(defile, "transparent");
  _cartes = disposition::colonne(contenu, {16, 12, 16, 16}, 10);
  _cartes->addStretch(1);
  defile->setWidget(contenu);
  _corps->addWidget(defile);
  _defile = defile;
  connect(defile->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) {
    if (v >= _defile->verticalScrollBar()->maximum() - 400) ajouterCartes();
  });
  // The first cards laid out and less than a margin beyond the view: the next ones.
  connect(defile->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this](int, int max) {
    if (_corps->currentIndex() == 3 && _defile->verticalScrollBar()->value() >= max - 400) ajouterCartes();
  });
  racine->addWidget(_corps, 1);

  clavier::retour(this, [this] { retourAccueil(); });
  // The desktop's pull-to-refresh.
  connect(new QShortcut(QKeySequence::Refresh, this), &QShortcut::activated, this,
          &MembresCoopecScreen::loadMembres);
  suiviReception::suivre(this, {QStringLiteral("membres")}, [this] { loadMembres(); });
  loadSession();
}

void MembresCoopecScreen::loadSession() {
  auto& p = PreferencesStore::instance();
  _idm = p.texte(QStringLiteral("idm"));
  _idsuc = p.texte(QStringLiteral("idsuc"));
  loadMembres();
}

namespace {
// The statement of the register and its arguments, for either connection.
std::pair<QString, QVariantList> requeteMembres(const QString& idm, const QString& idsuc,
                                                const QString& recherche) {
  // The card's columns only: a keystroke may match thousands of members, whose whole rows are read
  // one at a time when a card is opened.
  QString sql = QStringLiteral(
      "SELECT id, nom, postnom, prenom, telephone, tmp, civilite FROM membres WHERE delete_status = 0 AND "
      "idm = ? AND idsuc = ?");
  QVariantList args{idm, idsuc};
  // Nothing trimmed: a search of one space finds the names holding a space.
  if (!recherche.isEmpty()) {
    sql += QStringLiteral(" AND (nom LIKE ? OR postnom LIKE ? OR prenom LIKE ? OR telephone LIKE ?)");
    const QString motif = QLatin1Char('%') + recherche + QLatin1Char('%');
    args << motif << motif << motif << motif;
  }
  sql += QStringLiteral(" ORDER BY id DESC");
  return {sql, args};
}
}  // namespace

Rows MembresCoopecScreen::getMembres(const QString& idm, const QString& idsuc, const QString& recherche) {
  const auto [sql, args] = requeteMembres(idm, idsuc, recherche);
  return DatabaseService::instance().rawQuery(sql, args);
}

Rows MembresCoopecScreen::getMembres(Executor& db, const QString& idm, const QString& idsuc,
                                     const QString& recherche, int decalage, int limite) {
  auto [sql, args] = requeteMembres(idm, idsuc, recherche);
  sql += QStringLiteral(" LIMIT ? OFFSET ?");
  args << limite << decalage;
  return db.rawQuery(sql, args);
}

Row MembresCoopecScreen::ligneMembre(qint64 id) {
  return DatabaseService::instance()
      .rawQuery(QStringLiteral("SELECT * FROM membres WHERE id = ?"), {id})
      .value(0);
}

void MembresCoopecScreen::softDeleteMember(qint64 id) {
  DatabaseService::instance().update(QStringLiteral("membres"), Row{{QStringLiteral("delete_status"), 1}},
                                     QStringLiteral("id = ?"), {id});
}

namespace {
// Each keystroke searches a branch's every member: off the UI thread. Not a coroutine: no frame holds
// the job's lambda.
QCoro::Task<Rows> membresSurFil(QString idm, QString idsuc, QString recherche, int decalage) {
  static TravailleurBase lecteur;
  // One row more than the page tells whether another follows.
  return lecteur.executer([=](ConnexionSqlite& c) {
    return MembresCoopecScreen::getMembres(c, idm, idsuc, recherche, decalage,
                                           MembresCoopecScreen::kLignesParLecture + 1);
  });
}
}  // namespace

void MembresCoopecScreen::loadMembres() {
  _chargement = true;
  // The cards shown stay until the answer: a ring at each keystroke would only flicker.
  if (_corps->currentIndex() == 1) _corps->setCurrentIndex(0);
  lancerTache(lire(_recherche->text(), 0), QStringLiteral("Membres"));
}

QCoro::Task<> MembresCoopecScreen::lire(QString recherche, int decalage) {
  QPointer<MembresCoopecScreen> self(this);
  const int demande = decalage == 0 ? ++_demande : _demande;
  std::optional<Rows> lus;
  QString echec;
  try {
    co_await DatabaseService::instance().database();
    lus = co_await membresSurFil(_idm, _idsuc, recherche, decalage);
  } catch (const std::exception& e) {
    echec = texteErreur(e);
  }
  // Only the latest keystroke's answer shows; a next page of an older list is dropped.
  if (!self || demande != _demande) co_return;
  _pageEnCours = false;
  if (decalage > 0) {
    _suite = lus && lus->size() > kLignesParLecture;
    if (!lus) co_return;
    if (_suite) lus->removeLast();
    _membres.append(std::move(*lus));
    ajouterCartes();
    co_return;
  }
  _chargement = false;
  if (!lus) {
    _membres.clear();
    _suite = false;
    _erreur->setText(QStringLiteral("Erreur: ") + echec);
    _corps->setCurrentIndex(1);
    co_return;
  }
  _suite = lus->size() > kLignesParLecture;
  if (_suite) lus->removeLast();
  _membres = std::move(*lus);
  _rechercheLue = recherche;
  redessiner();
}

void MembresCoopecScreen::redessiner() {
  while (_cartes->count() > 1) {
    QLayoutItem* item = _cartes->takeAt(0);
    delete item->widget();
    delete item;
  }
  _affiches = 0;
  ajouterCartes();
  _corps->setCurrentIndex(_membres.isEmpty() ? 2 : 3);
}

void MembresCoopecScreen::ajouterCartes() {
  // A screen of cards first, the answer to a keystroke; more as the list is laid out and scrolled.
  const int lot = _affiches == 0 ? kPremieresCartes : kCartesParPage;
  const int fin = std::min<int>(_affiches + lot, int(_membres.size()));
  for (; _affiches < fin; ++_affiches)
    _cartes->insertWidget(_affiches, carte(_membres.at(_affiches), _affiches));
  // Every member read has its card: the next rows of the same search.
  if (_affiches == _membres.size() && _suite && !_pageEnCours && !_chargement) {
    _pageEnCours = true;
    lancerTache(lire(_rechercheLue, int(_membres.size())), QStringLiteral("Membres"));
  }
}

QWidget* MembresCoopecScreen::carte(const Row& m, int i) {
  QPointer<MembresCoopecScreen> self(this);
  const qint64 id = m.value(QStringLiteral("id")).toLongLong();
  auto* c = new CarteTouchable(
      [self, id] {
        if (self)
          Navigateur::de(self)->push(Pages::creer(QStringLiteral("DetailCoopecScreen"),
                                                  {{QStringLiteral("membre"), ligneMembre(id)}}));
      },
      _cartes->parentWidget());
  c->setObjectName(QStringLiteral("membre_%1").arg(i));
  auto* l = disposition::colonne(c, {16, 10, 8, 12}, 4);
  auto* haut = new QHBoxLayout;
  auto* nom = feuilleCoopec::libelleNomme(
      QStringList{enTexte::champ(m, "nom"), enTexte::champ(m, "postnom"), enTexte::champ(m, "prenom")}.join(
          QLatin1Char(' ')),
      QStringLiteral("nomComplet"), c);
  police::gras(nom);
  nom->setWordWrap(true);
  haut->addWidget(nom, 1);
  auto* modifier =
      bouton::outil(QStringLiteral("✎"), QStringLiteral("Modifier"), c, QStringLiteral("modifier"));
  connect(modifier, &QToolButton::clicked, this, [this, id] { showMemberForm(ligneMembre(id)); });
  haut->addWidget(modifier, 0, Qt::AlignTop);
  auto* supprimer = new QToolButton(c);
  supprimer->setObjectName(QStringLiteral("supprimer"));
  supprimer->setIcon(iconeDocument(IconeDocument::poubelle, [] { return QColor(0xD3, 0x2F, 0x2F); }));
  supprimer->setToolTip(QStringLiteral("Supprimer"));
  const QString nomMembre = enTexte::champ(m, "nom");
  connect(supprimer, &QToolButton::clicked, this,
          [this, id, nomMembre] { lancerTache(confirmDelete(id, nomMembre), QStringLiteral("Membres")); });
  haut->addWidget(supprimer, 0, Qt::AlignTop);
  l->addLayout(haut);
  l->addWidget(feuilleCoopec::libelleNomme(QStringLiteral("Tél: ") + enTexte::champ(m, "telephone"),
                                           QStringLiteral("telephone"), c));
  l->addWidget(feuilleCoopec::libelleNomme(QStringLiteral("Compte: ") + enTexte::champ(m, "tmp"),
                                           QStringLiteral("compte"), c));
  l->addWidget(feuilleCoopec::libelleNomme(QStringLiteral("Civilité: ") + enTexte::champ(m, "civilite"),
                                           QStringLiteral("civilite"), c));
  return c;
}

QCoro::Task<> MembresCoopecScreen::confirmDelete(qint64 id, QString nom) {
  QPointer<MembresCoopecScreen> self(this);
  const bool oui = co_await questionConfirmation::demander(
      this, QStringLiteral("confirmerSuppression"), QStringLiteral("Supprimer"),
      QStringLiteral("Voulez-vous vraiment supprimer ") + nom + QStringLiteral(" ?"),
      QStringLiteral("Annuler"), QStringLiteral("Supprimer"));
  if (!self || !oui) co_return;
  try {
    softDeleteMember(id);
  } catch (const std::exception& e) {
    Avis::erreur(QStringLiteral("Erreur: ") + texteErreur(e), Avis::kDureeLongueMs, window());
    co_return;
  }
  loadMembres();
  Avis::succes(QStringLiteral("Membre supprimé"), 4000, window());
}

MemberFormSheet* MembresCoopecScreen::showMemberForm(const Row& membre) {
  QPointer<MembresCoopecScreen> self(this);
  auto* f = new MemberFormSheet(
      membre, _idm, _idsuc,
      [self] {
        if (self) self->loadMembres();
      },
      window());
  feuilleCoopec::placer(f, 0.9);
  f->open();
  return f;
}

void MembresCoopecScreen::retourAccueil() {
  // Always a fresh home, whatever page lies below.
  if (auto* nav = Navigateur::de(this)) nav->replace(Pages::creer(QStringLiteral("DashboardCoopecScreen")));
}
