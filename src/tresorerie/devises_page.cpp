/*
 * Shows a firm's currency codes as searchable cards and lets the user add, edit, withdraw, import
 * and export them. The mode read in the constructor decides where changes go: to the server, or to
 * the local devises table, which import and export exchange with it. A load fills _all, the search
 * derives _shown from it, and afficher redraws from _shown and _loading. A successful save or
 * deletion reloads the list instead of patching it. The longer coroutines keep a QPointer to the
 * page and test it before touching its widgets again, since the page can be destroyed during a
 * wait.
 */
#include "tresorerie/devises_page.h"

#include <QDateTime>
#include <QDialog>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QSet>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValidator>

#include "core/database_service.h"
#include "core/en_texte.h"
#include "core/executor.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/iu_util.h"
#include "core/lecteur_nombre.h"
#include "core/migration_service.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "tresorerie/elements_tresorerie.h"
#include "ui/anneau.h"
#include "ui/barre_message.h"
#include "ui/bouton.h"
#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/dialogue_date.h"
#include "ui/disposition.h"
#include "ui/images.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/saisie.h"
#include "ui/suivi_reception.h"
#include "ui/surface.h"
#include "ui/theme.h"

namespace et = elementsTreso;

namespace {
const QString kCheminDevises = QStringLiteral("/meruva/mob/api_devises.php");

// Keeps only letters and digits, in upper case, five at most, whether typed or pasted.
class ValidateurDevise : public QValidator {
 public:
  using QValidator::QValidator;
  // Corrects the text in place instead of refusing it: "us-d 2024" becomes "USD20". An empty field
  // is Acceptable too, so _saveDevise has to test for it.
  State validate(QString& texte, int& position) const override {
    const QString propre = DevisesPage::_sanitizeDevise(texte);
    if (propre != texte) {
      // Cleaning can shorten the text, so the cursor is brought back within it.
      position = std::min<int>(position, propre.size());
      texte = propre;
    }
    return Acceptable;
  }
};

// A card that opens the details when clicked.
class CarteDevise : public QFrame {
 public:
  CarteDevise(std::function<void()> clic, QWidget* parent) : QFrame(parent), _clic(std::move(clic)) {
    setCursor(Qt::PointingHandCursor);
    // Strong focus lets Tab reach the card; without it the Space key would not arrive in
    // keyPressEvent.
    setFocusPolicy(Qt::StrongFocus);
  }

 protected:
  void mouseReleaseEvent(QMouseEvent* e) override {
    // The release must fall inside the card, so dragging off it before letting go cancels the
    // click.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) _clic();
  }
  // Keys other than Space go to the base class, which leaves them to the parent widgets.
  void keyPressEvent(QKeyEvent* e) override {
    if (e->key() == Qt::Key_Space)
      _clic();
    else
      QFrame::keyPressEvent(e);
  }

 private:
  std::function<void()> _clic;
};

// The local time as 14 digits, with the random tail that keeps two devices' keys apart.
QString nouvelIuDevise() { return horloge::maintenant().toString(formatsDate::kHorodatage) + queueIu(); }

// Keeps the fields in the order given. Names are read as Latin-1, values pass through unchanged.
ChampsFormulaire champsDevise(std::initializer_list<std::pair<const char*, QString>> champs) {
  ChampsFormulaire r;
  for (const auto& [cle, valeur] : champs) r.append({QString::fromLatin1(cle), valeur});
  return r;
}

ChampsFormulaire champsListeDevises(const QString& idm) {
  return champsDevise({{"action", QStringLiteral("list")}, {"idm", idm}});
}
// Sends the same status and etat as insererDevise writes locally, so a new code starts alike in
// both modes.
ChampsFormulaire champsInsertDevise(const QString& code, const QString& idm, const QString& iu) {
  return champsDevise({{"action", QStringLiteral("insert")},
                       {"devise", code},
                       {"idm", idm},
                       {"status", QStringLiteral("0")},
                       {"etat", QStringLiteral("no")},
                       {"iu", iu}});
}
ChampsFormulaire champsUpdateDevise(qint64 id, const QString& code, const QString& idm) {
  return champsDevise(
      {{"action", QStringLiteral("update")}, {"id", QString::number(id)}, {"devise", code}, {"idm", idm}});
}
// Deletion is a change of status to 1, as in retirerDevise; no request here asks for the row to be
// erased.
ChampsFormulaire champsStatutDevise(qint64 id, const QString& idm) {
  return champsDevise({{"action", QStringLiteral("update_status")},
                       {"id", QString::number(id)},
                       {"status", QStringLiteral("1")},
                       {"idm", idm}});
}
// The json argument is the compact array built by jsonExportDevises, sent as the text of one form
// field.
ChampsFormulaire champsExportDevises(const QString& idm, const QString& json) {
  return champsDevise({{"action", QStringLiteral("sync_export")}, {"idm", idm}, {"devises", json}});
}
ChampsFormulaire champsImportDevises(const QString& idm) {
  return champsDevise({{"action", QStringLiteral("sync_import")}, {"idm", idm}});
}

QString idmDevise() { return PreferencesStore::instance().texte(QStringLiteral("idm")); }

// Tries ISO first, then the stored format. A date that fits neither is shown as it came, and an
// empty one stays empty.
QString dateCreationDevise(const QString& sys) {
  if (sys.isEmpty()) return {};
  QDateTime d = QDateTime::fromString(sys, Qt::ISODate);
  if (!d.isValid()) d = QDateTime::fromString(sys, formatsDate::kMomentStocke);
  return d.isValid() ? QLocale(QLocale::French).toString(d, formatsDate::kMoment) : sys;
}
// Withdrawn rows, of status 1, are left out; the highest id comes first.
Rows lignesLocalesDevises(const QString& idm) {
  return DatabaseService::instance().rawQuery(
      QStringLiteral("SELECT * FROM devises WHERE status = '0' AND idm = ? ORDER BY id DESC"), {idm});
}

// Only live rows count, so a withdrawn code can be added again. During an edit the row itself is
// excluded: saving USD unchanged on id 7 is not a duplicate.
bool existeLocalDevise(const QString& idm, const QString& code, std::optional<qint64> idEdite) {
  QString sql =
      QStringLiteral("SELECT COUNT(*) AS n FROM devises WHERE idm = ? AND status = '0' AND devise = ?");
  QVariantList args{idm, code};
  if (idEdite) {
    sql += QStringLiteral(" AND id != ?");
    args << *idEdite;
  }
  const Rows r = DatabaseService::instance().rawQuery(sql, args);
  return !r.isEmpty() && r.first().value(QStringLiteral("n")).toInt() > 0;
}

// The etat "no" marks the row as not yet acknowledged, whereas importerDevisesLocal writes "ok"
// for codes that came from the server.
void insererDevise(const QString& code, const QString& idm, const QString& iu) {
  DatabaseService::instance().insert(QStringLiteral("devises"),
                                     {{QStringLiteral("devise"), code},
                                      {QStringLiteral("idm"), idm},
                                      {QStringLiteral("status"), QStringLiteral("0")},
                                      {QStringLiteral("etat"), QStringLiteral("no")},
                                      {QStringLiteral("iu"), iu}});
}

// Leaves iu alone, so the row keeps the key it was created with, and sets etat back to "no"
// because its content has changed.
void modifierDevise(qint64 id, const QString& code, const QString& idm) {
  DatabaseService::instance().update(QStringLiteral("devises"),
                                     {{QStringLiteral("devise"), code},
                                      {QStringLiteral("idm"), idm},
                                      {QStringLiteral("status"), QStringLiteral("0")},
                                      {QStringLiteral("etat"), QStringLiteral("no")}},
                                     QStringLiteral("id = ?"), {id});
}

// The row stays in the table with status 1: lists skip it, while the export can still tell the
// server that it was withdrawn.
void retirerDevise(qint64 id) {
  DatabaseService::instance().rawUpdate(
      QStringLiteral("UPDATE devises SET status = '1', etat = 'no' WHERE id = ?"), {id});
}

// Each row's key goes along: a code new to the server is kept under it, so that this device's own push
// later meets that row rather than making a second one.
QString jsonExportDevises(const QString& idm) {
  // The query has no filter on status, so withdrawn codes are exported along with the live ones,
  // each with its status.
  QJsonArray json;
  for (const Row& r : DatabaseService::instance().rawQuery(
           QStringLiteral("SELECT devise, idm, status, iu FROM devises WHERE idm = ?"), {idm}))
    json.append(QJsonObject::fromVariantMap(r));
  // No rows give an empty string rather than "[]", which _exporterDevises takes as nothing to
  // send.
  return json.isEmpty() ? QString() : QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact));
}

// The received codes in one transaction: a code the firm never had is added, acknowledged and with a
// key of its own (it came from the server and must not go back); a known one gets the received status.
std::pair<int, int> importerDevisesLocal(const QString& idm, const QJsonArray& data) {
  auto& base = DatabaseService::instance();
  // Holds the firm's codes in lower case, withdrawn ones included. A received code that matches a
  // withdrawn row therefore updates that row, and status 0 brings it back to life, instead of
  // adding a twin.
  QSet<QString> connues;
  for (const Row& r : base.rawQuery(QStringLiteral("SELECT devise FROM devises WHERE idm = ?"), {idm}))
    connues.insert(r.value(QStringLiteral("devise")).toString().toLower());
  // These count received entries, not rows touched: with USD known and EUR new, receiving both
  // gives one addition and one update.
  int ajouts = 0, majs = 0;
  base.transaction([&](Executor& e) {
    for (const QJsonValue& v : data) {
      const QJsonObject o = v.toObject();
      const QString code = serveur::texte(o.value(QStringLiteral("devise")));
      // An entry without a code is skipped and appears in neither count.
      if (code.isEmpty()) continue;
      // An entry that carries no status is taken as live.
      const QString statut = o.contains(QStringLiteral("status"))
                                 ? serveur::texte(o.value(QStringLiteral("status")))
                                 : QStringLiteral("0");
      if (!connues.contains(code.toLower())) {
        e.rawInsert(
            QStringLiteral("INSERT INTO devises (devise, idm, status, etat, iu) VALUES (?, ?, ?, 'ok', ?)"),
            {code, idm, statut, nouvelIuDevise()});
        ++ajouts;
      } else {
        // Both sides are lowered to match the test on connues, so a received "USD" also reaches a
        // row stored as "usd". Only status changes; the code, key and etat stay as they are.
        e.rawUpdate(
            QStringLiteral("UPDATE devises SET status = ? WHERE idm = ? AND LOWER(devise) = LOWER(?)"),
            {statut, idm, code});
        ++majs;
      }
    }
  });
  return {ajouts, majs};
}

// The wait dialog of an exchange; Escape does not close it.
QDialog* attenteDevises(QWidget* page, const QString& texte) {
  // The parent is the window, not the page, so the dialog can outlive the page. The caller must
  // delete it, and holds it in a QPointer because the window may destroy it first.
  auto* attente = new QDialog(page->window(), Qt::Dialog | Qt::FramelessWindowHint);
  attente->setObjectName(QStringLiteral("attenteDevises"));
  attente->setAttribute(Qt::WA_StyledBackground);
  attente->setProperty("role", "carte");
  auto* l = disposition::ligne(attente, {24, 20, 24, 20});
  l->addWidget(new Anneau(28, attente));
  l->addWidget(libelle::enveloppe(texte, attente));
  attente->installEventFilter(new et::FiltreSansEchap(attente));
  attente->setModal(true);
  // open() returns at once, unlike exec(), so the calling coroutine can go on with the exchange
  // while the dialog blocks input.
  attente->open();
  return attente;
}
}  // namespace

DevisesPage::DevisesPage(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("DevisesPage"));
  // Only the exact text "oui" selects the server; any other value keeps the page on the local
  // table.
  _online = PreferencesStore::instance().texte(QStringLiteral("internet_only")) == QLatin1String("oui");
  auto* racine = disposition::colonne(this, {}, 0);
  QFrame* barre = et::barre(this, QStringLiteral("Devises"));
  // Relies on et::barre laying out its bar with a QHBoxLayout, as static_cast checks nothing at
  // run time.
  auto* ligne = static_cast<QHBoxLayout*>(barre->layout());
  ligne->addWidget(new ImageTheme(QStringLiteral("assets/images/logomeruva.png"), QSize(40, 35), barre));
  // Shared by the bar's button and the clavier::retour call below. Without a navigator it does
  // nothing.
  const auto retour = [this] {
    if (auto* nav = Navigateur::de(this)) nav->replace(QStringLiteral("DashboardMobileMoney"));
  };
  // The button is found by its object name, so the bar must hold a QToolButton named "retour".
  connect(barre->findChild<QToolButton*>(QStringLiteral("retour")), &QToolButton::clicked, this, retour);
  // Import and export concern the local table, which the online mode does not read, so the menu
  // exists in local mode only.
  if (!_online) {
    _menu =
        et::boutonIcone(QStringLiteral("⋮"), QStringLiteral("Menu"), QStringLiteral("menuDevises"), barre);
    _menu->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(_menu);
    menu->setObjectName(QStringLiteral("menuDevises"));
    menu->addAction(QStringLiteral("Importer les données"), this,
                    [this] { lancerTache(_importerDevises(), QStringLiteral("Devises: import")); });
    menu->addAction(QStringLiteral("Exporter les données"), this,
                    [this] { lancerTache(_exporterDevises(), QStringLiteral("Devises: export")); });
    _menu->setMenu(menu);
    ligne->addWidget(_menu);
  }
  racine->addWidget(barre);

  auto* corps = new QWidget(this);
  auto* centre = disposition::ligne(corps, {16, 12, 16, 0});
  auto* colonne = new QWidget(corps);
  colonne->setMaximumWidth(760);
  auto* col = disposition::colonne(colonne, {}, 10);
  centre->addWidget(colonne, 1);
  _recherche =
      saisie::champ(colonne, QStringLiteral("rechercheDevise"), QStringLiteral("Rechercher une devise..."));
  _recherche->setAccessibleName(QStringLiteral("Rechercher une devise..."));
  _recherche->setClearButtonEnabled(true);
  _recherche->setMinimumHeight(40);
  // Filters the rows already in memory; typing sends no request and runs no query.
  connect(_recherche, &QLineEdit::textChanged, this, [this](const QString& t) {
    _search = t;
    _filterDevises();
  });
  col->addWidget(_recherche);

  _form = et::carte(colonne, QStringLiteral("formulaireDevise"));
  auto* colForm = disposition::colonne(_form, {16, 12, 12, 14});
  auto* enteteForm = new QHBoxLayout;
  _titreForm = libelle::enveloppe(QString(), _form, "sous-titre");
  _titreForm->setObjectName(QStringLiteral("titreFormulaire"));
  enteteForm->addWidget(_titreForm, 1);
  QToolButton* fermer = et::boutonIcone(QStringLiteral("✕"), QStringLiteral("Fermer"),
                                        QStringLiteral("fermerFormulaire"), _form);
  enteteForm->addWidget(fermer);
  colForm->addLayout(enteteForm);
  _code = new QLineEdit(_form);
  _code->setObjectName(QStringLiteral("codeDevise"));
  _code->setPlaceholderText(QStringLiteral("Devise (USD, EUR, CDF...)"));
  _code->setAccessibleName(QStringLiteral("Devise (USD, EUR, CDF...)"));
  _code->setValidator(new ValidateurDevise(_code));
  _code->setMinimumHeight(40);
  colForm->addWidget(_code);
  colForm->addWidget(libelle::enveloppe(QStringLiteral("Max 5 caractères, sans espace ni caractère spécial"),
                                        _form, "petit"));
  auto* boutons = new QHBoxLayout;
  boutons->addStretch(1);
  auto* annuler =
      bouton::simple(QStringLiteral("ANNULER"), _form, "discret", QStringLiteral("annulerDevise"));
  _enregistrer = new QPushButton(_form);
  _enregistrer->setObjectName(QStringLiteral("enregistrerDevise"));
  _enregistrer->setProperty("role", "primaire");
  boutons->addWidget(annuler);
  boutons->addWidget(_enregistrer);
  colForm->addLayout(boutons);
  // Stays hidden until _showForm, which also fills in the title and the button's text left blank
  // here.
  _form->hide();
  col->addWidget(_form);
  connect(fermer, &QToolButton::clicked, this, &DevisesPage::_hideForm);
  connect(annuler, &QPushButton::clicked, this, &DevisesPage::_hideForm);
  connect(_enregistrer, &QPushButton::clicked, this,
          [this] { lancerTache(_saveDevise(), QStringLiteral("Devises: enregistrement")); });
  // Enter takes the same path as a click. QLineEdit emits returnPressed only for acceptable input,
  // and since ValidateurDevise accepts an empty field, Enter there still brings up the warning of
  // _saveDevise.
  connect(_code, &QLineEdit::returnPressed, _enregistrer, &QPushButton::click);

  // The order of the three additions matters, because afficher picks pages by index: 0 for the
  // wait, 1 for the empty text, 2 for the list.
  _zone = new QStackedWidget(colonne);
  auto* attente = new QWidget(_zone);
  auto* la = new QVBoxLayout(attente);
  la->addStretch();
  la->addWidget(new Anneau(34, attente), 0, Qt::AlignCenter);
  la->addStretch();
  _zone->addWidget(attente);
  _vide = libelle::enveloppe(QString(), _zone, "discret");
  _vide->setObjectName(QStringLiteral("videDevises"));
  _vide->setAlignment(Qt::AlignCenter);
  _zone->addWidget(_vide);
  auto* defile = defilement::zone(_zone);
  auto* interieur = surface::fond(nullptr, "transparent", QStringLiteral("listeDevises"));
  // The bottom margin of 80 lets the last card scroll clear of the floating add button, which at
  // its minimum height takes 48 plus an offset of 20, so 68.
  _liste = disposition::colonne(interieur, {0, 0, 4, 80}, 8);
  defile->setWidget(interieur);
  _zone->addWidget(defile);
  col->addWidget(_zone, 1);
  racine->addWidget(corps, 1);

  // Belongs to no layout: resizeEvent sizes and places it over the page.
  _ajouter = bouton::simple(QStringLiteral("+  Ajouter"), this, "primaire", QStringLiteral("ajouterDevise"));
  _ajouter->setProperty("forme", "pilule");
  _ajouter->setMinimumHeight(48);
  connect(_ajouter, &QPushButton::clicked, this, [this] { _showForm(); });
  clavier::retour(this, retour);
  clavier::premierFocus(this, _recherche);
  // Must come after the widgets are built: the coroutine runs at once up to its first wait and
  // calls afficher, which uses _liste and _zone.
  lancerTache(_loadDevises(), QStringLiteral("Devises"));
  suiviReception::suivre(this, {QStringLiteral("devises")}, [this] { return _loadDevises(); });
}

// The button's size has to be settled before its position is worked out from it. On a page of 400
// by 600, a button of 120 by 48 lands at 260, 532. Raising it keeps it above the list.
void DevisesPage::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  _ajouter->adjustSize();
  _ajouter->move(width() - _ajouter->width() - 20, height() - _ajouter->height() - 20);
  _ajouter->raise();
}

// Filters first and cuts afterwards, so spaces and signs do not use up the five places: "u-s d 1"
// gives "USD1". Accented letters are dropped, not converted. Cleaning a clean code changes
// nothing, which keeps the validator stable.
QString DevisesPage::_sanitizeDevise(const QString& texte) {
  QString r;
  for (const QChar c : texte)
    if ((c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
        (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9')))
      r += c.toUpper();
  return r.left(5);
}

// Says nothing when the page is not visible, as can happen when a task ends after the user has
// moved on.
void DevisesPage::message(const QString& texte, const QColor& fond) {
  if (isVisible()) BarreMessage::montrer(this, texte, 4000, fond);
}

// Returns the server's object only when its status is "success"; every other outcome tested here
// becomes an exception for the caller's catch. The time limit is given in seconds: 10 becomes
// 10000 ms.
QCoro::Task<QJsonObject> DevisesPage::_post(ChampsFormulaire champs, int timeoutS) {
  const ReponseServeur r = co_await ServeurClient::instance().postFormulaire(
      kCheminDevises, champs, horloge::delaiMs(timeoutS * 1000));
  // Status 0 goes to leverSiEchec first, so that its own error is preferred; should it return, the
  // next test still throws "HTTP 0".
  if (r.statutHttp == 0) r.leverSiEchec();
  if (r.statutHttp != 200) throw ErreurMeruva(QStringLiteral("HTTP %1").arg(r.statutHttp));
  const QJsonObject o = QJsonDocument::fromJson(r.corps).object();
  // A body that is not a JSON object parses to an empty one, has no status and so ends here as
  // "Erreur serveur".
  if (o.value(QStringLiteral("status")).toString() != QLatin1String("success")) {
    const QString m = serveur::message(o);
    throw ErreurMeruva(m.isEmpty() ? QStringLiteral("Erreur serveur") : m);
  }
  co_return o;
}

QCoro::Task<> DevisesPage::_loadDevises() {
  QPointer<DevisesPage> self(this);
  // Numbers this load so that only the latest one counts. If load 2 starts while load 1 waits,
  // load 1 finds 2 in _chargements, leaves without touching the rows or _loading, and load 2
  // finishes the work.
  const int numero = ++_chargements;
  _loading = true;
  afficher();
  const QString idm = idmDevise();
  Rows lignes;
  QString erreur;
  try {
    if (_online) {
      const QJsonObject o = co_await _post(champsListeDevises(idm));
      for (const QJsonValue& v : o.value(QStringLiteral("data")).toArray()) {
        Row r = v.toObject().toVariantMap();
        const QVariant id = r.value(QStringLiteral("id"));
        // An id that arrives as text, such as "12", is turned into a number, so that the rows hold
        // numeric ids as the later edits and deletions read them.
        if (id.typeId() != QMetaType::Double && id.typeId() != QMetaType::LongLong &&
            id.typeId() != QMetaType::Int)
          r.insert(QStringLiteral("id"), id.toString().toLongLong());
        lignes << r;
      }
    } else {
      // The database must be ready before the synchronous query that follows.
      co_await DatabaseService::instance().database();
      lignes = lignesLocalesDevises(idm);
    }
  } catch (const std::exception& e) {
    erreur = texteErreur(e);
  }
  // The pointer is tested first, because _chargements is a member and cannot be read once the page
  // is gone.
  if (!self || numero != _chargements) co_return;
  _loading = false;
  // On failure _all and _shown keep their previous rows, so the last known list comes back beneath
  // the message.
  if (!erreur.isEmpty()) {
    qInfo().noquote() << QStringLiteral("Erreur chargement devises: ") + erreur;
    afficher();
    message(QStringLiteral("Erreur de chargement: ") + erreur, theme::kRougeErreur);
    co_return;
  }
  _all = lignes;
  _filterDevises();
}

// Matches any part of the code regardless of case: "us" finds USD. Typing during a load leaves the
// wait page up, and the load applies the current search when it ends.
void DevisesPage::_filterDevises() {
  _shown.clear();
  const QString t = _search.toLower();
  for (const Row& r : _all)
    if (t.isEmpty() || enTexte::champ(r, "devise").toLower().contains(t)) _shown << r;
  afficher();
}

void DevisesPage::afficher() {
  // takeAt hands over the layout item but not its widget, so each is freed separately. The closing
  // stretch has no widget, hence the test; removing it too keeps stretches from piling up.
  while (QLayoutItem* item = _liste->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      w->hide();
      w->setParent(nullptr);  // out of the layout's parent at once; freed when the event loop comes back
      w->deleteLater();
    }
    delete item;
  }
  // Tested before the empty case, so that a first load shows the wait rather than "Aucune devise".
  if (_loading) {
    _zone->setCurrentIndex(0);
    return;
  }
  if (_shown.isEmpty()) {
    _vide->setText(_search.isEmpty() ? QStringLiteral("Aucune devise") : QStringLiteral("Aucun résultat"));
    _zone->setCurrentIndex(1);
    return;
  }
  for (const Row& r : _shown) _liste->addWidget(carte(r));
  // Takes up the spare height, so that a few cards stay at the top instead of spreading out.
  _liste->addStretch(1);
  _zone->setCurrentIndex(2);
}

QWidget* DevisesPage::carte(const Row& devise) {
  // The row is captured by value: _shown may be cleared and refilled while the card or its menu is
  // still in use.
  auto* c = new CarteDevise([this, devise] { _ouvrirDetails(devise); }, _liste->parentWidget());
  c->setObjectName(QStringLiteral("devise_") + enTexte::champ(devise, "devise"));
  c->setAttribute(Qt::WA_StyledBackground);
  c->setProperty("role", "carte");
  auto* ligne = disposition::ligne(c, {16, 10, 8, 10});
  auto* pastille = libelle::enveloppe(QStringLiteral("💱"), c);
  ligne->addWidget(pastille);
  auto* code = libelle::enveloppe(enTexte::champ(devise, "devise"), c);
  code->setObjectName(QStringLiteral("codeCarte"));
  QFont f = code->font();
  f.setBold(true);
  f.setPointSizeF(f.pointSizeF() * 1.15);
  code->setFont(f);
  ligne->addWidget(code, 1);
  QToolButton* menu =
      et::boutonIcone(QStringLiteral("⋮"), QStringLiteral("Actions"), QStringLiteral("menuDevise"), c);
  menu->setPopupMode(QToolButton::InstantPopup);
  auto* m = new QMenu(menu);
  m->setProperty("role", "suppression");
  m->addAction(QStringLiteral("Modifier"), this, [this, devise] { _showForm(devise); });
  // The page is the context of the action, so the connection ends with the page.
  m->addAction(QStringLiteral("Supprimer"), this, [this, devise] {
    lancerTache(_deleteDevise(devise), QStringLiteral("Devises: suppression"));
  });
  menu->setMenu(m);
  ligne->addWidget(menu);
  return c;
}

// With a row the form edits it, without one it adds. The form may already be open on another row,
// so the previous id and text are cleared first.
void DevisesPage::_showForm(std::optional<Row> devise) {
  _editId.reset();
  _code->clear();
  if (devise) {
    // The presence of this id is what makes _saveDevise update instead of insert.
    _editId = devise->value(QStringLiteral("id")).toLongLong();
    _code->setText(enTexte::champ(*devise, "devise"));
  }
  _titreForm->setText(devise ? QStringLiteral("Modifier la devise") : QStringLiteral("Ajouter une devise"));
  _enregistrer->setText(devise ? QStringLiteral("MODIFIER") : QStringLiteral("AJOUTER"));
  _formVisible = true;
  _form->show();
  _ajouter->hide();
  _code->setFocus();
}

void DevisesPage::_hideForm() {
  _formVisible = false;
  // If the id remained, it would outlive the edit it belongs to; a closed form has no row under
  // edit.
  _editId.reset();
  _code->clear();
  _form->hide();
  _ajouter->show();
}

// Expects a code already cleaned by _sanitizeDevise, in upper case. Online, it compares with the
// rows of the last load and sends no request; it reads _all rather than _shown, so that a search
// cannot hide a duplicate.
QCoro::Task<bool> DevisesPage::_deviseExists(QString code, std::optional<qint64> idEdite) {
  if (_online) {
    for (const Row& r : _all)
      if (enTexte::champ(r, "devise").toUpper() == code &&
          (!idEdite || r.value(QStringLiteral("id")).toLongLong() != *idEdite))
        co_return true;
    co_return false;
  }
  co_await DatabaseService::instance().database();
  co_return existeLocalDevise(idmDevise(), code, idEdite);
}

QCoro::Task<> DevisesPage::_saveDevise() {
  QPointer<DevisesPage> self(this);
  // Blank input and input with no usable character are told apart, so that each gets its own
  // message.
  const QString saisi = _code->text().trimmed();
  if (saisi.isEmpty()) {
    message(QStringLiteral("Le nom de la devise est requis"), theme::kOrangeAvertissement);
    co_return;
  }
  const QString code = _sanitizeDevise(saisi);
  if (code.isEmpty()) {
    message(QStringLiteral("La devise doit comporter 1 à 5 caractères alphanumériques"),
            theme::kOrangeAvertissement);
    co_return;
  }
  _loading = true;
  afficher();
  // Copied before any wait: the user may close the form or open another row meanwhile, and this
  // save must keep to the row it started with.
  const std::optional<qint64> idEdite = _editId;
  const QString idm = idmDevise();
  const bool online = _online;
  QString erreur;
  bool doublon = false;
  try {
    // In local mode this call has already waited for the database, so the direct writes below need
    // no wait of their own.
    doublon = co_await _deviseExists(code, idEdite);
    if (!doublon) {
      if (!idEdite) {
        const QString iu = nouvelIuDevise();
        if (online) {
          co_await _post(champsInsertDevise(code, idm, iu));
        } else {
          insererDevise(code, idm, iu);
        }
      } else if (online) {
        co_await _post(champsUpdateDevise(*idEdite, code, idm));
      } else {
        modifierDevise(*idEdite, code, idm);
      }
    }
  } catch (const std::exception& e) {
    erreur = texteErreur(e);
  }
  if (!self) co_return;
  // The form stays open with its text, so the user can correct the code or try again.
  if (!erreur.isEmpty() || doublon) {
    _loading = false;
    afficher();
    if (doublon) {
      message(QStringLiteral("Cette devise existe déjà"), theme::kOrangeAvertissement);
    } else {
      qInfo().noquote() << QStringLiteral("Erreur sauvegarde: ") + erreur;
      message(QStringLiteral("Erreur: ") + erreur, theme::kRougeErreur);
    }
    co_return;
  }
  if (idEdite)
    message(QStringLiteral("Devise modifiée avec succès"), theme::kBleuMarque);
  else
    message(QStringLiteral("Devise ajoutée avec succès"), theme::kVertSucces);
  // Clears _editId as well; the message above was chosen from the local copy. _loading is still
  // set, and the reload below clears it.
  _hideForm();
  co_await _loadDevises();
}

// Takes the row by value, because the card it came from may be destroyed while the confirmation is
// open.
QCoro::Task<> DevisesPage::_deleteDevise(Row devise) {
  QPointer<DevisesPage> self(this);
  const bool oui = co_await et::confirmer(
      this, QStringLiteral("confirmerSuppression"), QStringLiteral("Confirmer la suppression"),
      QStringLiteral("Supprimer cette devise ?"), QStringLiteral("Annuler"), QStringLiteral("Supprimer"));
  if (!self || !oui) co_return;
  _loading = true;
  afficher();
  const qint64 id = devise.value(QStringLiteral("id")).toLongLong();
  QString erreur;
  try {
    if (_online) {
      co_await _post(champsStatutDevise(id, idmDevise()), 10);
    } else {
      co_await DatabaseService::instance().database();
      retirerDevise(id);
    }
  } catch (const std::exception& e) {
    erreur = texteErreur(e);
  }
  if (!self) co_return;
  // The rows were not changed, so redrawing brings the same list back.
  if (!erreur.isEmpty()) {
    _loading = false;
    afficher();
    message(QStringLiteral("Erreur suppression: ") + erreur, theme::kRougeErreur);
    co_return;
  }
  message(QStringLiteral("Devise supprimée"), theme::kVertSucces);
  co_await _loadDevises();
}

// The lambdas below copy the row, since the sheet stays open after this function returns and the
// reference may no longer hold.
void DevisesPage::_ouvrirDetails(const Row& devise) {
  const QString code = enTexte::champ(devise, "devise");
  QDialog* f = et::feuille(this, QStringLiteral("detailsDevise"),
                           code.isEmpty() ? QStringLiteral("Devise") : code, 50);
  auto* z = f->findChild<QVBoxLayout*>(QStringLiteral("champsFeuille"));
  int rang = 0;
  for (const auto& [libelle, valeur] :
       {std::pair{QStringLiteral("Devise"), code},
        std::pair{QStringLiteral("IDM"), enTexte::champ(devise, "idm")},
        std::pair{QStringLiteral("Date création"), dateCreationDevise(enTexte::champ(devise, "sys"))}}) {
    auto* ligne = new QHBoxLayout;
    ligne->addWidget(libelle::enveloppe(libelle, f, "discret"));
    auto* v = libelle::enveloppe(valeur, f);
    v->setObjectName(QStringLiteral("detail_") + libelle);
    v->setAlignment(Qt::AlignRight);
    ligne->addWidget(v, 1);
    // Ranks 0, 1 and 2 put these rows in order ahead of whatever the layout already contains.
    z->insertLayout(rang++, ligne);
  }
  auto* boutons = new QHBoxLayout;
  auto* modifier =
      bouton::simple(QStringLiteral("MODIFIER"), f, "secondaire", QStringLiteral("modifierDetails"));
  auto* supprimer =
      bouton::simple(QStringLiteral("SUPPRIMER"), f, "danger", QStringLiteral("supprimerDetails"));
  boutons->addWidget(modifier);
  boutons->addWidget(supprimer);
  f->layout()->addItem(boutons);
  // The sheet is closed first, so that the form is not opened behind it.
  connect(modifier, &QPushButton::clicked, this, [this, f, devise] {
    f->accept();
    _showForm(devise);
  });
  connect(supprimer, &QPushButton::clicked, this, [this, f, devise] {
    f->accept();
    lancerTache(_deleteDevise(devise), QStringLiteral("Devises: suppression"));
  });
  clavier::premierFocus(f, modifier);
  // The dialog is passed as a parameter, which the coroutine keeps in its own frame. A capture
  // would vanish with the temporary lambda while the task still waits.
  lancerTache([](QDialog* f) -> QCoro::Task<> { co_await dialogueDate::attendre(f); }(f),
              QStringLiteral("Devises: détails"));
}

QCoro::Task<> DevisesPage::_exporterDevises() {
  QPointer<DevisesPage> self(this);
  QPointer<QDialog> a = attenteDevises(this, QStringLiteral("Export en cours…"));
  QString erreur, resultat;
  bool rien = false;
  try {
    co_await DatabaseService::instance().database();
    const QString json = jsonExportDevises(idmDevise());
    // Nothing to export is no error: the request is skipped and a warning is shown instead.
    rien = json.isEmpty();
    if (!rien) {
      const QJsonObject o = co_await _post(champsExportDevises(idmDevise(), json), 60);
      // A counter that is missing or unreadable is shown as 0.
      resultat = QStringLiteral("Export terminé : %1 ajout(s), %2 mise(s) à jour")
                     .arg(lecteurNombre::entier(o.value(QStringLiteral("inserted"))).value_or(0))
                     .arg(lecteurNombre::entier(o.value(QStringLiteral("updated"))).value_or(0));
    }
  } catch (const std::exception& e) {
    erreur = texteErreur(e);
  }
  // Done before the test on self: the dialog belongs to the window and would stay on screen if the
  // page alone had gone.
  if (a) a->deleteLater();
  if (!self) co_return;
  if (!erreur.isEmpty())
    message(QStringLiteral("Erreur export : ") + erreur, theme::kRougeErreur);
  else if (rien)
    message(QStringLiteral("Aucune devise à exporter"), theme::kOrangeAvertissement);
  else
    message(resultat, theme::kVertSucces);
}

QCoro::Task<> DevisesPage::_importerDevises() {
  QPointer<DevisesPage> self(this);
  QPointer<QDialog> a = attenteDevises(this, QStringLiteral("Import en cours…"));
  QString erreur;
  std::pair<int, int> comptes{0, 0};
  try {
    // The request comes before any local write, so a failed exchange leaves the table as it was.
    const QJsonObject o = co_await _post(champsImportDevises(idmDevise()), 90);
    co_await DatabaseService::instance().database();
    // A reply without a "data" array gives an empty one, so the import ends with 0 additions and 0
    // updates.
    comptes = importerDevisesLocal(idmDevise(), o.value(QStringLiteral("data")).toArray());
  } catch (const std::exception& e) {
    erreur = texteErreur(e);
  }
  if (a) a->deleteLater();
  if (!self) co_return;
  if (!erreur.isEmpty()) {
    message(QStringLiteral("Erreur import : ") + erreur, theme::kRougeErreur);
    co_return;
  }
  message(QStringLiteral("Import terminé : %1 ajout(s), %2 mise(s) à jour")
              .arg(comptes.first)
              .arg(comptes.second),
          theme::kVertSucces);
  // The import wrote to the table only, so the cards have to be read again from it.
  co_await _loadDevises();
}
