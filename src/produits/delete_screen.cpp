/*
 * Shows who deleted which sales, expenses and stock movements over a period, one card per row. A
 * search, the opening of the screen and a data reception all go through _fetchDeletedData, which
 * remembers the period, reads the database in a coroutine and hands the rows to afficher through
 * _lignesSupprimees. The widgets must exist before the first fetch, because its result goes
 * straight into them.
 */
#include "produits/delete_screen.h"

#include <QDebug>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/database_service.h"
#include "core/erreur.h"
#include "core/executor.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "produits/outils_catalogue.h"
#include "stock/ecran_stock_commun.h"
#include "ui/bouton.h"
#include "ui/carte.h"
#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/police.h"
#include "ui/suivi_reception.h"
#include "ui/surface.h"

namespace deleteScreen {
namespace {

// Both members are pasted into the SQL text, as table and column names cannot be bound with "?",
// so they must remain constants of the code.
struct Source {
  const char* table;
  const char* colonnes;
};

// Each entry needs delete_user and delete_time for the card's head. A further column appears on
// the card only if lignesCarte has a label for it.
constexpr Source kSources[] = {
    {"ventes", "delete_user, delete_time, produit, qte, tot_pv"},
    {"depenses", "delete_user, delete_time, motif, montant"},
    {"entre_sorties", "delete_user, delete_time, produit, qte, operation"},
};

}  // namespace
}  // namespace deleteScreen

// Both bounds are inclusive, so the same day given twice selects that day. A row whose delete_user
// is NULL is left out like one marked 'no', since the SQL comparison is then not true. An
// exception in one query discards the rows already gathered.
Rows DeleteScreen::lignesSupprimees(Executor& db, const QString& idm, const QString& idSuc,
                                    const QString& premier, const QString& dernier) {
  Rows toutes;
  if (dernier.isEmpty()) return toutes;
  for (const deleteScreen::Source& s : deleteScreen::kSources)
    toutes +=
        db.rawQuery(QStringLiteral("SELECT %1 FROM %2 WHERE delete_user <> 'no' AND date_operation >= ? AND "
                                   "date_operation <= ? AND idm = ? AND id_suc = ?")
                        .arg(QLatin1String(s.colonnes), QLatin1String(s.table)),
                    {premier, dernier, idm, idSuc});
  return toutes;
}

// Lines follow the order of champs, not that of the SELECT: an expense is read as motif, montant
// but gives "Montant: " and then "Motif: ". The test is on the column's presence, so a column
// holding NULL still gives its label with nothing after it.
QStringList DeleteScreen::lignesCarte(const Row& row) {
  static const std::pair<const char*, const char*> champs[] = {
      {"produit", "Produit: "}, {"qte", "Quantité: "}, {"tot_pv", "Total PV: "},
      {"montant", "Montant: "}, {"motif", "Motif: "},  {"operation", "Opération: "}};
  QStringList l;
  for (const auto& [colonne, libelle] : champs)
    if (row.contains(QLatin1String(colonne)))
      l << QString::fromUtf8(libelle) + row.value(QLatin1String(colonne)).toString();
  return l;
}

DeleteScreen::DeleteScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("DeleteScreen"));
  auto* l = disposition::colonne(this, {}, 0);
  l->addWidget(ecranStock::barreTitre(this, QStringLiteral("Données supprimées")));

  auto* filtres = disposition::ligne(nullptr, {16, 12, 16, 8});
  _debut = outilsCatalogue::champDate(QStringLiteral("dateDebut"), QStringLiteral("Date de début"), this);
  _fin = outilsCatalogue::champDate(QStringLiteral("dateFin"), QStringLiteral("Date de fin"), this);
  auto* chercher = bouton::outil(QStringLiteral("🔍"), QStringLiteral("Rechercher"), this,
                                 QStringLiteral("chercher"), "icone-accent");
  // The fields' text is passed as typed. Clearing the end date therefore empties the list and
  // brings up the "nothing found" message.
  connect(chercher, &QToolButton::clicked, this, [this] { _fetchDeletedData(_debut->text(), _fin->text()); });
  filtres->addWidget(_debut, 1);
  filtres->addWidget(_fin, 1);
  filtres->addWidget(chercher);
  l->addLayout(filtres);

  _defilement = defilement::zone(this);
  _liste = surface::fond(nullptr, "transparent");
  _cartes = disposition::colonne(_liste, {16, 4, 16, 16}, 8);
  _defilement->setWidget(_liste);
  l->addWidget(_defilement, 1);
  // Shares the stretch with the scroll area; afficher leaves just one of the two visible.
  _vide = libelle::simple(QStringLiteral("Aucune donnée supprimée trouvée."), this, "discret");
  _vide->setObjectName(QStringLiteral("vide"));
  _vide->setAlignment(Qt::AlignCenter);
  l->addWidget(_vide, 1);

  clavier::premierFocus(this, _debut);
  clavier::actionPrincipale(this, chercher);
  _loadCurrentDate();
  // Reloads the last period requested, not the fields' current text, so dates typed but not yet
  // searched have no effect. The tables named here match those of kSources and must be kept in
  // step with them.
  suiviReception::suivre(
      this, {QStringLiteral("depenses"), QStringLiteral("entre_sorties"), QStringLiteral("ventes")},
      [this] { _fetchDeletedData(_premier, _dernier); });
}

// The identifiers are read once, at construction; later searches and reloads keep using them.
void DeleteScreen::_loadCurrentDate() {
  _aujourdhui = horloge::maintenant().date().toString(formatsDate::kJourStocke);
  const auto& prefs = PreferencesStore::instance();
  _idm = prefs.getString(QStringLiteral("idm")).value_or(QString());
  _idSuc = prefs.getString(QStringLiteral("idsuc")).value_or(QString());
  _fetchDeletedData(_aujourdhui, _aujourdhui);
}

void DeleteScreen::_fetchDeletedData(const QString& premier, const QString& dernier) {
  _premier = premier;
  _dernier = dernier;
  // Captures nothing and takes its arguments by value: a coroutine copies its parameters into its
  // own frame, whereas captures would vanish with this lambda when the method returns, before a
  // suspended task resumes.
  const auto tache = [](QPointer<DeleteScreen> self, QString idm, QString idSuc, QString p,
                        QString d) -> QCoro::Task<> {
    try {
      Executor* db = co_await DatabaseService::instance().database();
      // The screen may have been closed during the wait; the QPointer is then null.
      if (!self) co_return;
      self->_lignesSupprimees = lignesSupprimees(*db, idm, idSuc, p, d);
    } catch (const std::exception& e) {
      // The list stays as it was.
      qInfo().noquote() << QStringLiteral("Erreur données supprimées: ") + texteErreur(e);
      co_return;
    }
    if (self) self->afficher();
  };
  lancerTache(tache(QPointer<DeleteScreen>(this), _idm, _idSuc, premier, dernier),
              QStringLiteral("données supprimées"));
}

void DeleteScreen::afficher() {
  // takeAt only detaches the item, and the card would stay a visible child of _liste, so both are
  // deleted. The final stretch has no widget, and deleting null does nothing.
  while (QLayoutItem* item = _cartes->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  for (const Row& r : _lignesSupprimees) _cartes->addWidget(_buildCard(r));
  // Takes up the spare height so that a few cards stay at the top; the loop above removes it at
  // the next display.
  _cartes->addStretch();
  _vide->setVisible(_lignesSupprimees.isEmpty());
  _defilement->setVisible(!_lignesSupprimees.isEmpty());
}

QWidget* DeleteScreen::_buildCard(const Row& row) {
  auto* carte = carte::cadre(_liste, QStringLiteral("carteSupprimee"));
  auto* v = disposition::colonne(carte, {14, 10, 14, 10}, 3);
  auto* par = disposition::ligne(0);
  par->addWidget(libelle::simple(QStringLiteral("Supprimé par: "), carte));
  auto* nom = libelle::simple(row.value(QStringLiteral("delete_user")).toString(), carte);
  police::gras(nom);
  par->addWidget(nom);
  par->addStretch();
  v->addLayout(par);
  v->addWidget(libelle::simple(QStringLiteral("Date: ") + row.value(QStringLiteral("delete_time")).toString(),
                               carte, "discret"));
  for (const QString& ligne : lignesCarte(row)) v->addWidget(libelle::simple(ligne, carte));
  return carte;
}
