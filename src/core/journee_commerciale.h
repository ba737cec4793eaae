#pragma once

#include <qcoro/qcorotask.h>
#include <QByteArray>
#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

class Executor;
struct ReponseServeur;

// The business-day cut-off: with it on, a sale line or an expense recorded between midnight and
// the cut-off hour of the current day counts for the previous day (its `journee`). The setting
// lives in the preferences `jc_actif`, `jc_heure` and `jc_depuis`; a mirror in `_meruva_meta` is
// read by the triggers of `ventes` and `depenses`, which stamp every new row inside the database.
// Reports group and filter by the axis expression instead of `date_operation`.
class JourneeCommerciale {
 public:
  JourneeCommerciale() = delete;

  static const QString kChemin;  // "/meruva/mob/api_journee_commerciale.php"
  static constexpr int kDelaiRequeteMs = 25000;

  // The preference `jc_actif` is exactly "oui".
  static bool active();
  // "COALESCE(NULLIF(p.journee, ''), p.date_operation)", p the alias and a dot, or nothing.
  static QString axe(const QString& alias);
  // axe(alias) while the cut-off is on, else the plain date column.
  static QString axeActuel(const QString& alias = {});

  // Copies the setting into `_meruva_meta` (a table of the schema) for the triggers: at start, at
  // sign-in, at each save.
  // Never throws; a failure is only logged.
  static void appliquerAuxDeclencheurs(Executor& db);
  // The eight statements that drop and create the triggers of `ventes`, then of `depenses`.
  static QStringList sqlDeclencheurs();

  // Saves the setting on the device (preferences and mirror), then for the administrator on the
  // firm's server. True only when the server accepted it for the whole firm. Never throws.
  static QCoro::Task<bool> enregistrer(bool actif, Executor* db, int heure);
  // The feedback text for a result of enregistrer.
  static QString message(bool resultat);

  // Tomorrow, "yyyy-MM-dd": a new setting never cuts the night in progress in two.
  static QString depuisPourChangement();
  static QString iso(const QDate& date);

  // What the insert trigger of `ventes` or `depenses` stamps on a row written without its `journee`,
  // read once for a batch: a bulk writer that stamps its rows itself spares each one the trigger's
  // second write of the row and of its indexes.
  struct Estampille {
    QString heure;         // the trigger clock's "HH:mm"
    QString jour;          // its date
    QString depuis;        // jc_depuis, or "9999-12-31"
    bool coupure = false;  // on, an hour set, and the clock before it
    // The four columns as the trigger leaves them for a row dated `date` (text, not empty) and sent
    // without a journee; `mois` and `annee` keep what was sent unless the row moves a day back.
    void estamper(const QString& date, QVariant& journee, QVariant& heure, QVariant& mois,
                  QVariant& annee) const;
  };
  // Nothing when the table has no such trigger or its settings cannot be read.
  static std::optional<Estampille> estampille(Executor& db, const QString& table);

  // What the server reported at the last successful save: each trigger it armed (true) or not.
  static QList<QPair<QString, bool>> declencheursServeur();
  static QString raisonDerniereSauvegarde();
  // Tests: forget the process-wide state.
  static void reinitialiserEtat();
};

// How the firm's server answered a firm-wide setting save (shared by the setting savers).
struct ReponseReglage {
  enum Nature { SansReponse, StatutHttp, Succes, Autre } nature = SansReponse;
  int statutHttp = 0;
  QJsonObject objet;  // the JSON object of the answer, when it was one
  QString raison;     // Autre: the server's message, or "Réponse inattendue du serveur."
  QString erreur;     // SansReponse: what went wrong, for the log
};
ReponseReglage lireReponseReglage(const ReponseServeur& r);
