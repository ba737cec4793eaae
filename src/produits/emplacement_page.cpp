/*
 * Shows the location codes of one user and branch as a two-column grid of cards, and adds,
 * deletes, uploads and imports them. A mode read at opening decides whether listing, adding and
 * deleting go to the server or to the local table; upload and import work on the local table in
 * either mode. Changes reach the screen through one path: _refreshEmplacements() loads the rows,
 * setLoading() toggles the wait and afficher() redraws. Coroutines that use the page after a wait
 * first check a guarded pointer, since the page may be destroyed while they are suspended.
 */
#include "produits/emplacement_page.h"

#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/database_service.h"
#include "core/erreur.h"
#include "core/horloge.h"
#include "core/iu_util.h"
#include "core/preferences_store.h"
#include "core/reponse_api.h"
#include "core/taches.h"
#include "produits/vue_produits.h"
#include "sync/fusion_recue.h"
#include "sync/pull_commun.h"
#include "ui/avis.h"
#include "ui/barre_message.h"
#include "ui/bouton.h"
#include "ui/carte.h"
#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/disposition.h"
#include "ui/feuille_bas.h"
#include "ui/icone_theme.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/page_attente.h"
#include "ui/suivi_reception.h"
#include "ui/surface.h"
#include "ui/theme.h"
#include "ui/voile.h"

namespace {

const QString kTableEmp = QStringLiteral("emplacement_produits");
// Status of a live row, kept as text. Deleting writes "1" instead, and the list and the duplicate
// check filter on this value.
const QString kVivantEmp = QStringLiteral("0");
// Widest the grid may get, in pixels. It caps the widget and also enters the height computed in
// carte(), so both have to use the same constant.
constexpr int kLargeurGrilleEmp = 640;

// A refusal raised by this screen or by the server reads "Exception: " and its message.
ErreurMeruva refusEmp(const QString& message) {
  return ErreurMeruva(QStringLiteral("Exception: ") + message);
}

void journalEmp(const QString& ligne) { qInfo().noquote() << ligne; }

// Built outside the coroutines: GCC 12 cannot compile a QStringLiteral in a braced list inside one.
ChampsFormulaire champEmp(const char* cle, const QString& valeur) {
  // Gives a list of one field, so that callers can chain several with `+` to build a form.
  return {{QString::fromLatin1(cle), valeur}};
}

// The values are bound by position: their order has to follow the question marks in the `where`
// text.
QVariantList argsEmp(std::initializer_list<QString> valeurs) {
  QVariantList l;
  for (const QString& v : valeurs) l << v;
  return l;
}

// Starts with status "0", the value of kVivantEmp, so the reload that follows an insert finds the
// new row.
Row nouvelleLigneEmp(const QString& code, const QString& idm, const QString& suc, const QString& iu) {
  return {{QStringLiteral("code"), code},
          {QStringLiteral("idm"), idm},
          {QStringLiteral("id_suc"), suc},
          {QStringLiteral("iu"), iu},
          {QStringLiteral("status"), QStringLiteral("0")}};
}

Row statutEmp(const char* status) { return {{QStringLiteral("status"), QString::fromLatin1(status)}}; }

QIcon iconeCorbeilleEmp() {
  return iconeTheme(
      [](QPainter& p, const QSizeF& t, const QColor& couleur) {
        // All points are fractions of the icon size, so the drawing scales with it. The pen does
        // too, but never goes below 1.5: a width of 22 gives about 1.8, while a width of 12 would
        // give 1 and is raised.
        const double w = t.width(), h = t.height();
        QPen stylo(couleur, std::max(1.5, w / 12));
        stylo.setCapStyle(Qt::RoundCap);
        stylo.setJoinStyle(Qt::RoundJoin);
        p.setPen(stylo);
        p.setBrush(Qt::NoBrush);
        p.drawLine(QPointF(w * 0.15, h * 0.25), QPointF(w * 0.85, h * 0.25));
        p.drawPolyline(QPolygonF{QPointF(w * 0.38, h * 0.25), QPointF(w * 0.42, h * 0.12),
                                 QPointF(w * 0.58, h * 0.12), QPointF(w * 0.62, h * 0.25)});
        p.drawPolygon(QPolygonF{QPointF(w * 0.24, h * 0.25), QPointF(w * 0.30, h * 0.88),
                                QPointF(w * 0.70, h * 0.88), QPointF(w * 0.76, h * 0.25)});
        p.drawLine(QPointF(w * 0.43, h * 0.40), QPointF(w * 0.43, h * 0.74));
        p.drawLine(QPointF(w * 0.57, h * 0.40), QPointF(w * 0.57, h * 0.74));
      },
      [] { return theme::couleurs().erreur; });
}

void snackEmp(QWidget* ecran, const QString& texte) { BarreMessage::montrer(ecran, texte, 4000); }

}  // namespace

EmplacementPage::EmplacementPage(QWidget* parent) : QWidget(parent) {
  auto* racine = vueProduits::racine(this, QStringLiteral("EmplacementPage"));
  const vueProduits::Barre barre =
      vueProduits::ouvrirBarre(this, QStringLiteral("retourEmplacements"),
                               [this] { Navigateur::de(this)->replace(QStringLiteral("Dashboard")); });
  auto* titres = disposition::colonne(0);
  titres->addWidget(libelle::enveloppe(QStringLiteral("Emplacement"), barre.widget, "titre"));
  titres->addWidget(libelle::enveloppe(QStringLiteral("Produits"), barre.widget));
  barre.rangee->addLayout(titres, 1);
  vueProduits::fermerBarre(this, barre, racine);
  QMenu* m = vueProduits::menuBarre(barre, QStringLiteral("menuEmplacements"),
                                    QStringLiteral("menuEmplacementsListe"));
  m->addAction(QStringLiteral("Importer les emplacements"), this, [this] {
     lancerTache(recevoirEmplacements(), QStringLiteral("Import des emplacements"));
   })->setData(QStringLiteral("Importer"));
  m->addAction(QStringLiteral("Exporter les emplacements"), this, [this] {
     lancerTache(envoiEmplacements(), QStringLiteral("Export des emplacements"));
   })->setData(QStringLiteral("Exporter"));

  // The pages go in as waiting, empty, grid. afficher() selects the grid by its index, 2, so a
  // page inserted before it would break that.
  _pile = new QStackedWidget(this);
  pageAttente::ajouter(_pile)->setObjectName(QStringLiteral("chargementEmplacements"));

  auto* vide = new QWidget(_pile);
  vide->setObjectName(QStringLiteral("videEmplacements"));
  auto* lv = new QVBoxLayout(vide);
  lv->addStretch();
  auto* icone = libelle::enveloppe(QStringLiteral("📦"), vide, "discret");
  QFont fi = icone->font();
  fi.setPixelSize(56);
  icone->setFont(fi);
  lv->addWidget(icone, 0, Qt::AlignCenter);
  lv->addWidget(libelle::enveloppe(QStringLiteral("Aucun emplacement trouvé"), vide, "sous-titre"), 0,
                Qt::AlignCenter);
  lv->addSpacing(8);
  auto* ajouterVide = bouton::simple(QStringLiteral("Ajouter un emplacement"), vide, "secondaire",
                                     QStringLiteral("ajouterEmplacementVide"));
  connect(ajouterVide, &QPushButton::clicked, this, &EmplacementPage::_showAddEmplacementBottomSheet);
  lv->addWidget(ajouterVide, 0, Qt::AlignCenter);
  lv->addStretch();
  _pile->addWidget(vide);

  auto* defilement = defilement::zone(_pile);
  auto* porteur = surface::fond(defilement, "transparent");
  auto* lp = disposition::ligne(porteur, {16, 16, 16, 96});
  _grille = surface::fond(porteur, "transparent", QStringLiteral("grilleEmplacements"));
  _grille->setMaximumWidth(kLargeurGrilleEmp);
  _grilleLayout = new QGridLayout(_grille);
  _grilleLayout->setContentsMargins(0, 0, 0, 0);
  _grilleLayout->setSpacing(12);
  _grilleLayout->setAlignment(Qt::AlignTop);
  _grilleLayout->setColumnStretch(0, 1);
  _grilleLayout->setColumnStretch(1, 1);
  // The 1-100-1 stretches give a narrow window almost entirely to the grid. Once the grid reaches
  // its maximum width, the surplus goes to both sides and keeps it centred.
  lp->addStretch(1);
  lp->addWidget(_grille, 100, Qt::AlignTop);
  lp->addStretch(1);
  defilement->setWidget(porteur);
  _pile->addWidget(defilement);
  racine->addWidget(_pile, 1);

  auto* plus = vueProduits::boutonRond(this, QStringLiteral("ajouterEmplacement"),
                                       QStringLiteral("Ajouter un emplacement"));
  connect(plus, &QPushButton::clicked, this, &EmplacementPage::_showAddEmplacementBottomSheet);

  clavier::premierFocus(this, plus);
  clavier::actionPrincipale(this, plus);
  clavier::retour(this, [this] { Navigateur::de(this)->replace(QStringLiteral("Dashboard")); });
  // Draws once before any data is there. The opening task then starts running at once, as QCoro
  // tasks do, so the mode and the ids are already read when the tracking below is registered with
  // its reload.
  afficher();
  lancerTache(initialiserEcran(), QStringLiteral("Ouverture des emplacements"));
  suiviReception::suivre(this, {kTableEmp}, [this] { return _refreshEmplacements(); });
}

EmplacementPage::~EmplacementPage() {
  if (_feuille) _feuille->deleteLater();
}

// The round button is placed by hand and has to be moved after a resize. The cards are rebuilt as
// well, because their fixed height is computed from the page width.
void EmplacementPage::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  vueProduits::placerBoutonRond(this, QStringLiteral("ajouterEmplacement"));
  afficher();
}

// The order is needed: the reload depends on the mode and the ids, and in local mode it queries
// the database, which is awaited first. chargementTermine is emitted even when the ids are
// missing, since the reload then simply returns.
QCoro::Task<> EmplacementPage::initialiserEcran() {
  QPointer<EmplacementPage> self(this);
  _loadSettings();
  _loadUserData();
  co_await DatabaseService::instance().database();
  if (!self) co_return;
  co_await _refreshEmplacements();
  if (!self) co_return;
  _pret = true;
  Q_EMIT chargementTermine();
}

void EmplacementPage::_loadSettings() {
  // Only the exact value "oui" turns the online mode on; a missing preference falls back to "non"
  // and the local table.
  _online = PreferencesStore::instance().texte(QStringLiteral("internet_only"), QStringLiteral("non")) ==
            QLatin1String("oui");
  journalEmp(_online ? QStringLiteral("📡 Emplacements : mode en ligne uniquement")
                     : QStringLiteral("📁 Emplacements : mode base locale"));
}

// The ids remain optional: an absent one stays unset, which the reload and the add test before
// dereferencing it.
void EmplacementPage::_loadUserData() {
  auto& p = PreferencesStore::instance();
  _idm = p.getString(QStringLiteral("idm"));
  _idsuc = p.getString(QStringLiteral("idsuc"));
}

// The parameters are taken by value so that they live in the coroutine across the wait. Adding and
// deleting ignore the returned object and count a normal return as success, so a refusal has to
// arrive as an exception.
QCoro::Task<QJsonObject> EmplacementPage::appelerLeServeur(QString action, ChampsFormulaire champs) {
  champs.prepend({QStringLiteral("action"), action});
  ReponseServeur rep = co_await ServeurClient::instance().postFormulaire(
      QStringLiteral("/meruva/mob/api_emplacement.php"), champs, horloge::delaiMs(kDelaiApiMs));
  co_return reponseApi::exiger(rep, QStringLiteral("Exception: "));
}

void EmplacementPage::setLoading(bool loading) {
  _loading = loading;
  afficher();
}

// Reloads may overlap, so each takes a number and only the latest may store rows or end the wait.
// If reload 4 is still waiting when reload 5 starts, the late answer of 4 fails the comparison and
// is dropped, and the waiting page stays until 5 is done. Without ids nothing is loaded and the
// rows stay as they were.
QCoro::Task<> EmplacementPage::_refreshEmplacements() {
  if (!_idm || !_idsuc) {
    setLoading(false);
    co_return;
  }
  QPointer<EmplacementPage> self(this);
  const quint64 demande = ++_chargement;
  setLoading(true);
  try {
    Rows lignes;
    if (_online) {
      const QJsonObject rep = co_await appelerLeServeur(QStringLiteral("get_list"),
                                                        champEmp("idm", *_idm) + champEmp("id_suc", *_idsuc));
      if (!self) co_return;
      // A missing or non-array "data" reads as an empty array, so the page then shows its empty
      // state.
      for (const QJsonValue& v : rep.value(QStringLiteral("data")).toArray())
        lignes.append(v.toObject().toVariantMap());
    } else {
      Requete r;
      r.where = QStringLiteral("idm = ? AND id_suc = ? AND status = ?");
      r.whereArgs = argsEmp({*_idm, *_idsuc, kVivantEmp});
      lignes = DatabaseService::instance().query(kTableEmp, r);
    }
    if (demande == _chargement) _rows = lignes;
  } catch (const std::exception& e) {
    if (!self) co_return;
    // A failed load is only logged: _rows is not touched, so the previous list comes back once the
    // wait ends.
    journalEmp(QStringLiteral("❌ Erreur chargement emplacements: ") + texteErreur(e));
  }
  if (demande == _chargement) setLoading(false);
}

// Rebuilds the whole grid from _rows. While loading, or with no rows, the helper picks the page
// and returns true, and the old cards stay untouched behind it.
void EmplacementPage::afficher() {
  if (vueProduits::pageAttenteOuVide(_pile, _loading, _rows.isEmpty())) return;
  // takeAt() hands over the layout item but not its widget, so both are disposed of separately.
  // The widget goes through deleteLater() because a local deletion can get here from inside the
  // click handler of a card's own button; deleting that button at once would destroy it while it
  // is still emitting. Hiding it covers the time until the event loop runs.
  while (QLayoutItem* it = _grilleLayout->takeAt(0)) {
    if (QWidget* w = it->widget()) {
      w->hide();
      w->deleteLater();
    }
    delete it;
  }
  // Fills the grid row by row: index 5 lands in row 2, column 1.
  for (int i = 0; i < _rows.size(); ++i) _grilleLayout->addWidget(carte(_rows[i]), i / 2, i % 2);
  _pile->setCurrentIndex(2);
}

QWidget* EmplacementPage::carte(const Row& e) {
  auto* c = carte::cadre(_grille, QStringLiteral("carteEmplacement"));
  // Twice as wide as high, from the column's width.
  const int largeur = (std::min(kLargeurGrilleEmp, std::max(240, width() - 32)) - 12) / 2;
  c->setFixedHeight(std::max(72, largeur / 2));
  auto* l = disposition::colonne(c, {12, 8, 8, 12});
  const QString code = e.value(QStringLiteral("code")).toString();
  const qint64 id = e.value(QStringLiteral("id")).toLongLong();
  auto* haut = new QHBoxLayout;
  haut->addStretch();
  auto* supprimer = new QToolButton(c);
  supprimer->setObjectName(QStringLiteral("supprimerEmplacement"));
  supprimer->setToolTip(QStringLiteral("Supprimer"));
  supprimer->setAccessibleName(QStringLiteral("Supprimer ") + code);
  supprimer->setIcon(iconeCorbeilleEmp());
  supprimer->setIconSize(QSize(22, 22));
  supprimer->setFixedSize(36, 36);
  // Id and code are captured by value, because the row reference passed in does not outlive the
  // redraw that the deletion triggers.
  connect(supprimer, &QToolButton::clicked, this, [this, id, code] {
    lancerTache(_deleteEmplacement(id, code), QStringLiteral("Suppression d'un emplacement"));
  });
  haut->addWidget(supprimer);
  l->addLayout(haut);
  auto* titre = libelle::enveloppe(code, c);
  titre->setObjectName(QStringLiteral("codeEmplacement"));
  titre->setAlignment(Qt::AlignCenter);
  QFont f = titre->font();
  f.setBold(true);
  f.setPixelSize(18);
  titre->setFont(f);
  l->addWidget(titre, 1);
  // Matches the 36-pixel delete button at the top, so the code sits near the middle of the card.
  l->addSpacing(36);
  return c;
}

// Opens a fresh sheet for each use and discards one that is still there. _code has to be cleared
// by hand: the new field starts empty and emits no textChanged until something is typed, so the
// text of an earlier attempt would otherwise remain.
void EmplacementPage::_showAddEmplacementBottomSheet() {
  _code.clear();
  if (_feuille) _feuille->deleteLater();
  auto* feuille = new QDialog(this, Qt::FramelessWindowHint | Qt::Dialog);
  _feuille = feuille;
  feuille->setObjectName(QStringLiteral("feuilleEmplacement"));
  feuille->setAttribute(Qt::WA_DeleteOnClose);
  feuille->setAttribute(Qt::WA_StyledBackground);
  feuille->setProperty("role", "feuille");
  feuille->setWindowTitle(QStringLiteral("Ajouter un nouvel emplacement"));
  auto* l = disposition::colonne(feuille, {24, 8, 24, 24}, 12);
  auto* poignee = new QFrame(feuille);
  poignee->setFixedSize(44, 5);
  poignee->setProperty("role", "poignee");
  l->addWidget(poignee, 0, Qt::AlignHCenter);
  l->addWidget(libelle::enveloppe(QStringLiteral("Ajouter un nouvel emplacement"), feuille, "titre"));
  l->addWidget(libelle::enveloppe(QStringLiteral("Code de l'emplacement"), feuille));
  auto* champ = new QLineEdit(feuille);
  champ->setObjectName(QStringLiteral("codeEmplacementChamp"));
  champ->setAccessibleName(QStringLiteral("Code de l'emplacement"));
  champ->setPlaceholderText(QStringLiteral("Ex : RAYON-A1, DEPOT"));
  // The page keeps its own copy of the text, so _addEmplacement() does not need the sheet to read
  // the code.
  connect(champ, &QLineEdit::textChanged, this, [this](const QString& t) { _code = t; });
  l->addWidget(champ);
  auto* ajouter = bouton::simple(QStringLiteral("Ajouter"), feuille, "primaire",
                                 QStringLiteral("validerEmplacement"), 44);
  connect(ajouter, &QPushButton::clicked, this,
          [this] { lancerTache(_addEmplacement(), QStringLiteral("Ajout d'un emplacement")); });
  l->addWidget(ajouter);
  clavier::actionPrincipale(feuille, ajouter);
  clavier::retour(feuille);
  clavier::premierFocus(feuille, champ);
  if (QWidget* fenetre = window()) {
    // Measured after the fields were added, since the height comes from the size hint of the
    // finished layout. The width follows the window up to 640.
    const int w = std::min(fenetre->width(), 640);
    const int h = feuille->sizeHint().height();
    poserEnBas(feuille, fenetre, QSize(w, h));
  }
  poserVoile(feuille);
  feuille->open();
  champ->setFocus();
}

// Builds the id from the current time in milliseconds and a suffix, and tries again while the
// local table already holds it. The query has no status filter, so ids of deleted rows count as
// taken. Online, the first candidate is returned without a lookup.
QString EmplacementPage::nouvelIu() const {
  auto& db = DatabaseService::instance();
  for (;;) {
    const QString iu = QString::number(horloge::epochMs()) + queueIu();
    if (_online ||
        db.rawQuery(QStringLiteral("SELECT 1 FROM emplacement_produits WHERE iu = ? LIMIT 1"), {iu})
            .isEmpty())
      return iu;
  }
}

// A call made while another add or delete is running returns silently, without a signal. The two
// input checks come before _busy is set, so they can return without resetting it, but they still
// emit operationTerminee.
QCoro::Task<> EmplacementPage::_addEmplacement() {
  if (_busy) co_return;
  // A trimmed copy is kept for the whole operation, because _code follows the field and may change
  // during a wait.
  const QString code = _code.trimmed();
  if (code.isEmpty()) {
    Avis::erreur(QStringLiteral("Veuillez entrer un code"), 3000, window());
    Q_EMIT operationTerminee();
    co_return;
  }
  if (!_idm || !_idsuc) {
    Avis::erreur(QStringLiteral("Identifiants manquants"), 3000, window());
    Q_EMIT operationTerminee();
    co_return;
  }
  QPointer<EmplacementPage> self(this);
  _busy = true;
  try {
    const QString iu = nouvelIu();
    if (_online) {
      co_await appelerLeServeur(QStringLiteral("add"), champEmp("code", code) + champEmp("idm", *_idm) +
                                                           champEmp("id_suc", *_idsuc) + champEmp("iu", iu));
      if (!self) co_return;
      co_await _refreshEmplacements();
      if (!self) co_return;
    } else {
      auto& db = DatabaseService::instance();
      Requete r;
      r.where = QStringLiteral("code = ? AND idm = ? AND id_suc = ? AND status = ?");
      r.whereArgs = argsEmp({code, *_idm, *_idsuc, kVivantEmp});
      // Only live rows count as duplicates, so the code of a deleted location can be used again.
      // The exception leads to the handler below, which leaves the sheet open with the text for
      // correction.
      if (!db.query(kTableEmp, r).isEmpty()) throw refusEmp(QStringLiteral("Cet emplacement existe déjà"));
      db.insert(kTableEmp, nouvelleLigneEmp(code, *_idm, *_idsuc, iu), Conflit::Replace);
      // Reloading before the upload puts the new card in the list without depending on the
      // network.
      co_await _refreshEmplacements();
      if (!self) co_return;
      // Shows its own outcome; the location is stored either way.
      co_await envoiEmplacements();
      if (!self) co_return;
    }
    _code.clear();
    if (_feuille) {
      if (auto* champ = _feuille->findChild<QLineEdit*>()) champ->clear();
      _feuille->accept();
    }
    // Announced only while the page is on screen, as the user may have moved on during the upload.
    if (isVisible()) Avis::succes(QStringLiteral("Emplacement ajouté avec succès"), 3000, window());
  } catch (const std::exception& e) {
    // Tested before anything else here, because the error may arrive after the page was destroyed
    // and window() would then be called on a dead object.
    if (!self) co_return;
    Avis::erreur(QStringLiteral("Erreur: ") + texteErreur(e), 4000, window());
  }
  // Success and caught errors both arrive here, so the page accepts new operations either way.
  _busy = false;
  Q_EMIT operationTerminee();
}

// Shares _busy with the add, so the two cannot overlap. The id and the code come by value, because
// the card they were read from is removed by the reload.
QCoro::Task<> EmplacementPage::_deleteEmplacement(qint64 id, QString code) {
  if (_busy) co_return;
  QPointer<EmplacementPage> self(this);
  _busy = true;
  try {
    if (_online) {
      co_await appelerLeServeur(QStringLiteral("delete"), champEmp("id", QString::number(id)) +
                                                              champEmp("code", code) +
                                                              champEmp("idm", _idm.value_or(QString())) +
                                                              champEmp("id_suc", _idsuc.value_or(QString())));
      if (!self) co_return;
    } else {
      // The row is marked, not removed: it leaves the list at the next reload but is still there
      // for envoiEmplacements() to send. Nothing is uploaded from here.
      DatabaseService::instance().update(kTableEmp, statutEmp("1"), QStringLiteral("id = ?"), {id});
    }
    co_await _refreshEmplacements();
    if (!self) co_return;
    Avis::succes(QStringLiteral("Emplacement supprimé"), 3000, window());
  } catch (const std::exception& e) {
    if (!self) co_return;
    Avis::erreur(QStringLiteral("Erreur: ") + texteErreur(e), 4000, window());
  }
  _busy = false;
  Q_EMIT operationTerminee();
}

// Sends the complete local list for the stored user and branch. It handles its own errors and
// shows them in a message bar, so _addEmplacement() carries on after a failed upload. The ids are
// read again from the preferences instead of from the members.
QCoro::Task<> EmplacementPage::envoiEmplacements() {
  QPointer<EmplacementPage> self(this);
  auto& p = PreferencesStore::instance();
  const QString idm = p.texte(QStringLiteral("idm"));
  const QString idsuc = p.texte(QStringLiteral("idsuc"));
  setLoading(true);
  try {
    Requete r;
    // There is no status filter, on purpose for deletions: rows marked "1" are sent too, which is
    // how the server can learn of them.
    r.where = QStringLiteral("idm = ? AND id_suc = ?");
    r.whereArgs = argsEmp({idm, idsuc});
    const Rows lignes = DatabaseService::instance().query(kTableEmp, r);
    if (lignes.isEmpty()) throw refusEmp(QStringLiteral("Aucun emplacement à synchroniser !"));
    QJsonArray tableau;
    for (const Row& l : lignes) tableau.append(QJsonObject::fromVariantMap(l));
    const ChampsFormulaire champs =
        champEmp("emplacements", QString::fromUtf8(QJsonDocument(tableau).toJson(QJsonDocument::Compact))) +
        champEmp("idm", idm) + champEmp("id_suc", idsuc);
    ReponseServeur rep = co_await ServeurClient::instance().postFormulaire(
        QStringLiteral("/meruva/mob/sync_emplacements.php"), champs, horloge::delaiMs(kDelaiEnvoiMs));
    if (!self) co_return;
    // A status of 0 is not reported as a server error; it goes on to lireJson(), and if that fails
    // texteEchec() supplies the message.
    if (rep.statutHttp != 0 && rep.statutHttp != 200) throw refusEmp(QStringLiteral("Erreur serveur"));
    if (!rep.lireJson()) throw ErreurMeruva(rep.texteEchec());
    if (serveur::status(rep.json)) {
      snackEmp(this, QStringLiteral("Emplacements synchronisés en ligne avec succès !"));
    } else {
      // A refusal shows the server's own wording, with a generic text when it sent none.
      const QString message = serveur::message(rep.json);
      snackEmp(this, message.isEmpty() ? QStringLiteral("Erreur API") : message);
    }
  } catch (const std::exception& e) {
    if (!self) co_return;
    journalEmp(QStringLiteral("❌ envoiEmplacements : ") + texteErreur(e));
    snackEmp(this, texteErreur(e));
  }
  setLoading(false);
  Q_EMIT envoiTermine();
}

// Fetches the list and merges it into the local table, then reloads. Only the user id is required;
// an empty branch id is sent as it is. Each outcome that leaves the page alive ends the wait and
// emits importTermine.
QCoro::Task<> EmplacementPage::recevoirEmplacements() {
  QPointer<EmplacementPage> self(this);
  setLoading(true);
  auto& p = PreferencesStore::instance();
  const QString idm = p.texte(QStringLiteral("idm"));
  const QString idsuc = p.texte(QStringLiteral("idsuc"));
  if (idm.isEmpty()) {
    Avis::erreur(QStringLiteral("Erreur : ID utilisateur manquant !"), 3000, window());
    setLoading(false);
    Q_EMIT importTermine();
    co_return;
  }
  try {
    // Read before the request leaves, so the mark given to the merge predates the answer. Taken
    // after the wait, it would also cover acknowledgements that arrived in the meantime.
    const quint64 depuis = pull::sequenceAcquittements();
    ReponseServeur rep = co_await ServeurClient::instance().postFormulaire(
        QStringLiteral("/meruva/mob/recuperer_emplacements.php"),
        champEmp("idm", idm) + champEmp("id_suc", idsuc), horloge::delaiMs(kDelaiImportMs));
    if (!self) co_return;
    // The timeout is tested first to get its own wording, before the status and the JSON are
    // looked at.
    if (rep.echec == EchecServeur::DelaiDepasse)
      throw ErreurMeruva(QStringLiteral("Délai d'attente de la requête dépassé"));
    if (rep.statutHttp != 0 && rep.statutHttp != 200) {
      snackEmp(this,
               QStringLiteral("Erreur serveur : ") + QString::number(rep.statutHttp) + QStringLiteral("."));
    } else {
      if (!rep.lireJson()) throw ErreurMeruva(rep.texteEchec());
      const QJsonValue liste = rep.json.value(QStringLiteral("emplacements"));
      // A missing or malformed list counts as a refusal, not as an empty import. An empty array
      // does pass: it writes no rows and still reports success.
      if (serveur::status(rep.json) && liste.isArray()) {
        // One import is one change of the list: all of it or nothing.
        DatabaseService::instance().transaction([&](Executor& ex) {
          FusionRecue fusion(ex, QStringLiteral("emplacement_produits"),
                             {QStringLiteral("code"), QStringLiteral("idm"), QStringLiteral("id_suc")},
                             depuis);
          for (const QJsonValue& v : liste.toArray()) {
            const QJsonObject o = v.toObject();
            // The three key values must follow the order of the key columns given to the
            // constructor above. The status comes from the server as received, so a location
            // deleted there can arrive as deleted here.
            fusion.ecrire({serveur::texte(o.value(QStringLiteral("code"))),
                           serveur::texte(o.value(QStringLiteral("idm"))),
                           serveur::texte(o.value(QStringLiteral("id_suc")))},
                          {{QStringLiteral("iu"), serveur::texte(o.value(QStringLiteral("iu")))},
                           {QStringLiteral("status"), serveur::texte(o.value(QStringLiteral("status")))}});
          }
        });
        snackEmp(this, QStringLiteral("Emplacements importés avec succès!"));
        // Runs after the transaction has returned, so the reload does not read a half-written
        // list.
        co_await _refreshEmplacements();
        if (!self) co_return;
      } else {
        const QString message = serveur::message(rep.json);
        snackEmp(this, message.isEmpty() ? QStringLiteral("Erreur API") : message);
      }
    }
  } catch (const std::exception& e) {
    if (!self) co_return;
    snackEmp(this, QStringLiteral("Erreur lors de la synchronisation : ") + texteErreur(e));
  }
  setLoading(false);
  Q_EMIT importTermine();
}
