#pragma once

#include <qcoro/qcorotask.h>
#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

#include "core/serveur_client.h"
#include "core/types.h"

class Executor;
class TravailleurBase;

// One step of a branch import: what the user sees and the work that fetches and stores its tables.
struct ImportStep {
  QString label;
  std::function<QCoro::Task<>()> run;
};

// Raised by a step's writes once its time has run out: the open transaction is rolled back.
struct EtapeArretee : std::exception {
  const char* what() const noexcept override { return "etape arretee"; }
};

// Held by a run (dialog or background) for as long as it may write: one import at a time.
class VerrouImport {
 public:
  // Null when another import holds it.
  static std::shared_ptr<VerrouImport> prendre();
  static bool pris();
  ~VerrouImport();
  VerrouImport(const VerrouImport&) = delete;
  VerrouImport& operator=(const VerrouImport&) = delete;

 private:
  VerrouImport() = default;
};

// Downloads a branch's data from the firm's server into the local database in the sector's
// ordered steps. Network on the UI thread; each table's or page's writes on a worker of its own, one
// transaction each. Create it through creer(): a step abandoned at its limit keeps the engine alive
// until its request returns.
class DashboardImportService : public std::enable_shared_from_this<DashboardImportService> {
 public:
  static const QString kEndpoint;
  static constexpr int kTaillePage = 2000;
  static constexpr int kLignesParEcriture = 5 * kTaillePage;
  static constexpr int kPagesMax = 100000;
  static constexpr int kDelaiRequeteMs = 90000;
  static constexpr int kLimiteEtapeMs = 180000;
  static const QString kTexteDelai;

  static std::shared_ptr<DashboardImportService> creer();
  ~DashboardImportService();

  // A run by hand (sync/import_progress_dialog.h shows it): the engine holding the lock and the
  // period's steps. Nothing while another import runs (logged) or when there is no step.
  struct RunManuel {
    std::shared_ptr<DashboardImportService> moteur;
    std::shared_ptr<VerrouImport> verrou;
    QList<ImportStep> etapes;
  };
  static std::optional<RunManuel> preparerManuel(QDateTime debut, QDateTime fin, QString secteur);
  // The resumable background run: true when every step succeeded.
  QCoro::Task<bool> importAllSilencieux(QDateTime debut, QDateTime fin,
                                        std::function<void(int, int, QString)> progression, QString secteur);
  // The steps a sector brings for its own tables, registered at start-up from the sector's folder:
  // they run after the built-in steps, before the stock is realigned, in the order registered. The
  // sector decides from `secteur` whether it has any. Registering a name again replaces its steps.
  using EtapesSecteur =
      std::function<QList<ImportStep>(std::shared_ptr<DashboardImportService> moteur, QString idm,
                                      QString idSuc, QString secteur, QString debut, QString fin)>;
  static void enregistrerEtapesSecteur(const QString& nom, EtapesSecteur etapes);
  static void retirerEtapesSecteur(const QString& nom);

  QList<ImportStep> _buildSteps(QString fin, QString idSuc, QString idm, QString secteur, QString debut);

  // Every outcome as an answer object; never raises.
  QCoro::Task<QJsonObject> _apiPost(ChampsFormulaire champs, QString url = {});
  QCoro::Task<> _importerParPages(QString action, ChampsFormulaire base,
                                  std::function<QCoro::Task<>(QJsonArray)> page);

  struct OptionsGenerique {
    bool avecDates = false;
    QString dataKey = QStringLiteral("data");
    QString endpoint;     // empty: the import endpoint
    QString keyOverride;  // a key column to prefer
    QString startDate;
    QString endDate;
  };
  QCoro::Task<> _recevoirGenerique(QString idm, QString idSuc, QString action, QString table,
                                   OptionsGenerique options);
  QCoro::Task<> _recevoirPorteeEntreprise(QString idm, QString table);

  // Receivers of their own (the fixed-column ones go through one table of descriptors).
  QCoro::Task<> _recevoirProduits(QString idm, QString idSuc);
  QCoro::Task<> _recevoirEntrees(QString idm, QString idSuc, QString debut, QString fin);
  QCoro::Task<> _recevoirVentes(QString idm, QString idSuc, QString debut, QString fin);
  QCoro::Task<> _recevoirInventaires(QString idm, QString idSuc);
  QCoro::Task<> _recevoirClients(QString idm, QString idSuc);
  QCoro::Task<> _recevoirCategories(QString idm, QString idSuc);
  QCoro::Task<> _recevoirServeurs(QString idm, QString idSuc);
  QCoro::Task<> _recevoirSuccursales(QString idm);
  QCoro::Task<> _recevoirGestionFidelite(QString idm);
  QCoro::Task<> _recevoirPresencesEcole(QString idm, QString idSuc, QString debut, QString fin);
  // A receiver of the descriptor table, by its action.
  QCoro::Task<> _recevoirFixe(QString action, QString idm, QString idSuc, QString debut, QString fin);
  QCoro::Task<> _recalerStock(QString idm, QString idSuc);

  // A run whose stock steps began holds this key until its stock step ends: an import cut short
  // (killed, cancelled, failed) leaves stored stock out of step with the journal.
  static inline const QString kPrefixeRecalage = QStringLiteral("import_recalage_");
  static QString _cleRecalage(const QString& idm, const QString& idSuc);
  // At start-up: runs again the stock step of every import that did not reach its end. Throws when
  // that step fails (the key stays for the next start).
  static QCoro::Task<> reprendreRecalages();

  // The page's rows whose numeric columns hold sound numbers (`pull::motifRejet`, as for pulls); the
  // others are not applied and are logged as refused, each named by its `cle` member.
  static QJsonArray lignesSaines(Executor& executor, const QString& table, const QJsonArray& rows,
                                 const QString& cle);
  // The row's entries that are columns of the table, without id; the columns are read once.
  Row _filtrerColonnes(Executor& executor, const QString& table, const Row& row);
  const QSet<QString>& colonnes(Executor& executor, const QString& table);
  static QJsonObject _normalize(const QJsonObject& row, const QStringList& champs);
  // Delete what the key matches, then insert with the replace rule; a local row still to send is
  // left as it is and nothing is written. Gives whether the row was written.
  bool _upsert(Executor& executor, const QString& table, const QString& where, const QVariantList& args,
               const Row& values);

  // Runs a step under its limit: empty on success, else the failure text. Past the limit the step's
  // writes stop (rolled back) before this returns.
  QCoro::Task<QString> executerEtape(ImportStep etape, int limiteMs = -1);

  // One page of stock movements ("entre_sorties") or sale lines ("ventes"), as the paged steps write it.
  static void ecrirePageJournal(Executor& executor, const QString& table, const QJsonArray& rows);

  // A dialog run keeps the lock for as long as the engine lives (a cancelled step ends first).
  void garderVerrou(std::shared_ptr<VerrouImport> verrou) { _verrou = std::move(verrou); }

  // Tests shorten the limits.
  static void setLimites(int etapeMs, int requeteMs);
  static int limiteEtapeMs();

  // One request whose rows, when there are any, go to ecrireLignes.
  QCoro::Task<> recevoirTable(ChampsFormulaire champs, QString repli,
                              std::function<QCoro::Task<>(QJsonArray)> ecrireLignes);
  // Runs the writes on the worker in one transaction (its commit tells the push what it wrote).
  QCoro::Task<> ecrire(std::function<void(Executor&)> travail, std::shared_ptr<std::atomic<bool>> arret);

 private:
  DashboardImportService();
  // The step's stop flag, checked between rows and after each request.
  void verifierArret(const std::shared_ptr<std::atomic<bool>>& arret) const;
  static void marquerRecalage(const QString& idm, const QString& idSuc);
  QCoro::Task<QJsonArray> lignes(ChampsFormulaire champs, QString fallback, QString url = {},
                                 QString cle = QStringLiteral("data"));

  std::unique_ptr<TravailleurBase> _travailleur;
  QHash<QString, QSet<QString>> _colonnes;  // read and filled on the worker only
  std::shared_ptr<std::atomic<bool>> _arret;
  std::shared_ptr<VerrouImport> _verrou;
};
