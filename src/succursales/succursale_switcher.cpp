/*
 * Lets an Admin pick another branch from a bottom sheet and makes it the device's current one.
 * Loading reads the role, firm and mode from the preferences, fetches the branch list from the
 * local table or the server, and then decides whether the button shows. A click opens the sheet
 * over a copy of that list, and the chosen row goes through _appliquer, which writes the
 * preferences before it starts the hooks, calls the owner back and replaces the page. The loading
 * and the sheet are coroutines, so the widget can be gone when they resume.
 */
#include "succursales/succursale_switcher.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

#include "core/avis_reception.h"
#include "core/database_service.h"
#include "core/en_texte.h"
#include "core/executor.h"
#include "core/preferences_store.h"
#include "core/serveur_client.h"
#include "core/taches.h"
#include "sync/auto_sync_service.h"
#include "ui/choix_succursale.h"
#include "ui/clavier.h"
#include "ui/dialogue_date.h"
#include "ui/disposition.h"
#include "ui/icone_theme.h"
#include "ui/icones_statut_succursales.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/surface.h"
#include "ui/theme.h"

namespace {

QWidget* ligneSw(const Row& s, bool courante) {
  auto* w = surface::fond(nullptr, "transparent");
  // The mouse passes through the row to the list beneath, which reports the click as one on its
  // item.
  w->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* l = disposition::ligne(w, {16, 6, 16, 6}, 14);
  l->addWidget(iconesSuc::tete(iconesSuc::boutique, theme::accent, w));
  auto* textes = disposition::colonne(0);
  auto* nom = libelle::simple(enTexte::champ(s, "nom_succursal"), w, {}, QStringLiteral("nom"));
  QFont f = nom->font();
  f.setWeight(QFont::DemiBold);
  nom->setFont(f);
  textes->addWidget(nom);
  if (const QString secteur = enTexte::champ(s, "secteur"); !secteur.isEmpty()) {
    auto* d = libelle::simple(secteur, w, "petit", QStringLiteral("secteur"));
    textes->addWidget(d);
  }
  l->addLayout(textes, 1);
  if (courante) {
    auto* c = iconesSuc::tete(
        iconesSuc::coche, [] { return theme::couleurs().succes; }, w);
    c->setObjectName(QStringLiteral("coche"));
    l->addWidget(c);
  }
  return w;
}

}  // namespace

// Returns a reference to one shared, writable object: replacing a member changes what every
// switcher starts. An empty member is skipped by _appliquer.
SuccursaleSwitcher::Crochets& SuccursaleSwitcher::crochets() {
  static Crochets c{[] {
                      lancerTache(AutoSyncService::instance().evaluerImportInitial(),
                                  QStringLiteral("SuccursaleSwitcher.evaluerImportInitial"));
                    },
                    [] { AutoSyncService::instance().kick(); }};
  return c;
}

SuccursaleSwitcher::SuccursaleSwitcher(OnChanged onChanged, QWidget* parent)
    : QWidget(parent), _onChanged(std::move(onChanged)) {
  setObjectName(QStringLiteral("SuccursaleSwitcher"));
  auto* l = disposition::ligne(this, {});
  _bouton = new QToolButton(this);
  _bouton->setObjectName(QStringLiteral("boutonChangerSuccursale"));
  _bouton->setToolTip(QStringLiteral("Changer de succursale"));
  _bouton->setAccessibleName(QStringLiteral("Changer de succursale"));
  _bouton->setAutoRaise(true);
  // On a title bar the icon follows the bar's light text.
  _bouton->setIcon(iconeTheme(iconesSuc::boutique, [] { return theme::couleurs().surAccent; }));
  _bouton->setIconSize(QSize(24, 24));
  connect(_bouton, &QToolButton::clicked, this,
          [this] { lancerTache(_ouvrirSelecteur(), QStringLiteral("SuccursaleSwitcher")); });
  l->addWidget(_bouton);
  // _charge is still false here, so the button starts hidden and takes no room until the list is
  // in.
  afficher();
  lancerTache(_charger(), QStringLiteral("SuccursaleSwitcher"));
  // A branch made on another device arrives with the pulls.
  connect(&AvisReception::instance(), &AvisReception::recues, this, [this](const QStringList& tables) {
    if (tables.contains(QStringLiteral("succursal")))
      lancerTache(_charger(), QStringLiteral("SuccursaleSwitcher"));
  });
}

void SuccursaleSwitcher::afficher() {
  // Two conditions on the user and one on the data: an Admin with a single branch has nothing to
  // switch to, so the button stays hidden.
  const bool visible = _charge && _admin && _succursales.size() >= 2;
  setVisible(visible);
  // Shrinks to 0 by 0 as well, so that a bar laid out by its size leaves no gap for the hidden
  // button.
  setFixedSize(visible ? _bouton->sizeHint() : QSize(0, 0));
}

QCoro::Task<> SuccursaleSwitcher::_charger() {
  QPointer<SuccursaleSwitcher> self(this);
  const auto& p = PreferencesStore::instance();
  _admin = p.texte(QStringLiteral("role")) == QLatin1String("Admin");
  _enLigne = p.texte(QStringLiteral("internet_only"), QStringLiteral("non")) == QLatin1String("oui");
  _idm = p.texte(QStringLiteral("idm"));
  _idsuc = p.texte(QStringLiteral("idsuc"));
  if (_admin && !_idm.isEmpty()) {
    Rows l = co_await _loadSuccursalesList();
    // The page may have been closed during the wait; from here on the members belong to a live
    // widget only if self is still set.
    if (!self) co_return;
    _succursales = std::move(l);
  }
  // Set even when the list came back empty after a failure: the load is over, and the size test in
  // afficher keeps the button hidden. The signal goes out last, so a listener finds the final
  // state.
  _charge = true;
  afficher();
  Q_EMIT chargementTermine();
}

QCoro::Task<Rows> SuccursaleSwitcher::_loadSuccursalesList() {
  Rows l;
  try {
    if (!_enLigne) {
      Executor* db = co_await DatabaseService::instance().database();
      co_return db->rawQuery(
          QStringLiteral("SELECT id_suc, nom_succursal, secteur FROM succursal WHERE idm = ? "
                         "ORDER BY nom_succursal"),
          {_idm});
    }
    ChampsFormulaire champs;
    champs.append({QStringLiteral("action"), QStringLiteral("get")});
    champs.append({QStringLiteral("idm"), _idm});
    const ReponseServeur rep = co_await ServeurClient::instance().postFormulaire(
        QStringLiteral("/meruva/mob/api_succursal.php"), champs, kDelaiMs);
    // A refusal or an unreadable reply gives an empty list rather than an error, which hides the
    // button.
    if (rep.statutHttp != 200) co_return l;
    const QJsonDocument doc = QJsonDocument::fromJson(rep.corps);
    if (!doc.isObject() || !serveur::status(doc.object())) co_return l;
    for (const QJsonValue& v : serveur::data(doc.object()).toArray()) {
      const QJsonObject o = v.toObject();
      const QJsonValue idSuc = o.value(QStringLiteral("id_suc"));
      // An entry without id_suc falls back to its id. The test is for a missing key, so an id_suc
      // sent as null does not take the fallback.
      l << Row{{QStringLiteral("id_suc"),
                serveur::texte(idSuc.isUndefined() ? o.value(QStringLiteral("id")) : idSuc)},
               {QStringLiteral("nom_succursal"), serveur::texte(o.value(QStringLiteral("nom_succursal")))},
               {QStringLiteral("secteur"), serveur::texte(o.value(QStringLiteral("secteur")))}};
    }
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("SuccursaleSwitcher._loadSuccursalesList: ") +
                                QString::fromUtf8(e.what());
    // Drops the entries read before the exception, so that a partial list is never offered.
    l.clear();
  }
  co_return l;
}

QCoro::Task<> SuccursaleSwitcher::_ouvrirSelecteur() {
  QPointer<SuccursaleSwitcher> self(this);
  const succursales::CadreFeuille cadre =
      succursales::cadreFeuille(window(), QStringLiteral("feuilleSwitcher"), QStringLiteral("listeSwitcher"));
  QPointer<QDialog> d = cadre.dialogue;
  QVBoxLayout* l = cadre.colonne;
  QLabel* titre = cadre.titre;
  QListWidget* liste = cadre.liste;
  int hauteur = 8 + 5 + 8 + titre->sizeHint().height() + 8 + 12 + 16;
  // Rows keep their index into this copy. A reload while the sheet is open may replace
  // _succursales, and the index would then point at another branch.
  const Rows lignes = _succursales;
  for (int i = 0; i < lignes.size(); ++i) {
    QWidget* contenu = ligneSw(lignes[i], enTexte::champ(lignes[i], "id_suc") == _idsuc);
    auto* item = new QListWidgetItem(liste);
    item->setData(Qt::UserRole, i);
    item->setSizeHint(QSize(0, std::max(56, contenu->sizeHint().height())));
    liste->setItemWidget(item, contenu);
    hauteur += item->sizeHint().height();
  }
  liste->setCurrentRow(0);
  l->addWidget(liste, 1);
  // -1 means nothing chosen, which is also what closing the sheet leaves. The value is shared
  // because the connections hold the lambda for as long as the dialog lives, independently of this
  // coroutine's frame.
  auto choix = std::make_shared<int>(-1);
  const std::function<void(QListWidgetItem*)> choisir = [d, choix](QListWidgetItem* item) {
    // One click can raise both itemClicked and itemActivated; the first one wins and the second
    // finds a choice already made.
    if (!d || *choix >= 0 || !item) return;
    *choix = item->data(Qt::UserRole).toInt();
    d->accept();
  };
  connect(liste, &QListWidget::itemClicked, d, choisir);
  connect(liste, &QListWidget::itemActivated, d, choisir);
  clavier::retour(d);
  clavier::premierFocus(d, liste);
  if (QWidget* f = window()) {
    // The sheet sits on the window's bottom edge, centred, at most 640 wide and nine tenths of the
    // height. In a 1000 by 700 window a needed height of 245 gives x = 180 and y = 455; a long
    // list stops at 630 and scrolls.
    const int h = std::min(hauteur, f->height() * 9 / 10);
    const int w = std::min(f->width(), 640);
    d->setGeometry(QRect(f->mapToGlobal(QPoint((f->width() - w) / 2, f->height() - h)), QSize(w, h)));
  }
  co_await dialogueDate::attendre(d);
  if (!self || *choix < 0 || *choix >= lignes.size()) co_return;
  _appliquer(lignes[*choix]);
}

QString SuccursaleSwitcher::retenir(const Row& s) {
  const QString id = enTexte::champ(s, "id_suc");
  const QString nom = enTexte::champ(s, "nom_succursal");
  const QString secteur = enTexte::champ(s, "secteur");
  auto& p = PreferencesStore::instance();
  // Grouped in one batch so that the id and the name and sector that go with it are written
  // together.
  p.ecrireEnLot([&] {
    p.setString(QStringLiteral("idsuc"), id);
    if (!nom.isEmpty()) p.setString(QStringLiteral("nomsuccursale"), nom);
    if (!secteur.isEmpty()) p.setString(QStringLiteral("secteur"), secteur);
  });
  return id;
}

void SuccursaleSwitcher::_appliquer(const Row& s) {
  // Comes before everything else: whatever the hooks, the callback or the new Dashboard read from
  // the preferences is then the new branch.
  const QString id = retenir(s);
  const QString nom = enTexte::champ(s, "nom_succursal");
  _idsuc = id;
  if (crochets().evaluerImportInitial) crochets().evaluerImportInitial();
  if (crochets().kick) crochets().kick();
  // The callback may destroy this widget or leave the page, so self is tested before isVisible is
  // called, and the Dashboard is opened only if the switcher is still on screen.
  QPointer<SuccursaleSwitcher> self(this);
  if (_onChanged) _onChanged(id, nom);
  if (self && isVisible())
    if (auto* nav = Navigateur::de(this)) nav->replace(QStringLiteral("Dashboard"));
}
