#pragma once

#include <QJsonObject>

#include "core/horloge.h"
#include "serveur_essai/endpoint_pulls.h"
#include "sync/journal_pull_service.h"
#include "sync_fixture.h"

inline const QString kCheminImportEssai = QStringLiteral("/meruva/mob/api_dashboard_import.php");
inline const QString kCheminRefsEssai = QStringLiteral("/meruva/mob/api_refs_sync.php");

// Device B of the firm M1, branch S1, on a fixed clock; rows reach the stand-in as device A's
// pushes would.
class PullTest : public SyncTest {
 protected:
  // A fatal failure in the parent's SetUp only returns from the parent's function, so it is
  // checked here before anything relies on the open base.
  void SetUp() override {
    SyncTest::SetUp();
    if (HasFatalFailure()) return;
    // The sales and movements built below are dated 2024-03-12 09:00, three days and one hour
    // before this instant, whatever day the tests run.
    horloge::fixer(QDateTime(QDate(2024, 3, 15), QTime(10, 0)));
    JournalPullService::instance().reinitialiser();
  }

  // A key present in both takes the value of extra. A test can therefore override a field, even
  // with null, but cannot remove one from the row.
  static QJsonObject fusion(QJsonObject base, const QJsonObject& extra) {
    for (auto it = extra.begin(); it != extra.end(); ++it) base.insert(it.key(), it.value());
    return base;
  }
  // The sale belongs to branch S9, not to the device's S1. tot_pv is computed before extra is
  // merged: a qte of 3 gives 300, and an extra that sets pv to 50 still leaves 300 unless it sets
  // tot_pv too.
  static QJsonObject venteA(const QString& iu, const QString& barcode, double qte,
                            const QJsonObject& extra = {}) {
    return fusion({{"iu", iu},
                   {"barcode", barcode},
                   {"qte", qte},
                   {"pv", 100},
                   {"tot_pv", 100 * qte},
                   {"produit", "Savon"},
                   {"nature", "Produit"},
                   {"status", "0"},
                   {"idm", "M1"},
                   {"id_suc", "S9"},
                   {"etat", "no"},
                   {"id", 77},
                   {"date_operation", "2024-03-12 09:00:00"}},
                  extra);
  }
  // Unlike venteA, the movement is of the device's own branch S1. The quantity goes out with the
  // sign the caller gives, whatever the operation.
  static QJsonObject mouvementA(const QString& iu, const QString& barcode, const QString& op, double qte,
                                const QJsonObject& extra = {}) {
    return fusion({{"iu", iu},
                   {"barcode", barcode},
                   {"operation", op},
                   {"qte", qte},
                   {"status", "0"},
                   {"produit", "Savon"},
                   {"idm", "M1"},
                   {"id_suc", "S1"},
                   {"etat", "no"},
                   {"date_operation", "2024-03-12 09:00:00"}},
                  extra);
  }
  // The key is derived from the barcode, 111 giving P111, so two sheets of one barcode are the
  // same row to the server.
  static QJsonObject produitA(const QString& barcode, double qte, const QJsonObject& extra = {}) {
    return fusion({{"iu", "P" + barcode},
                   {"barcode", barcode},
                   {"produit", "Produit " + barcode},
                   {"qte", qte},
                   {"pv", 100},
                   {"pa", 60},
                   {"status", "0"},
                   {"nature", "Produit"},
                   {"idm", "M1"},
                   {"id_suc", "S1"}},
                  extra);
  }
  void deposer(const QString& table, const QList<QJsonObject>& lignes) {
    pulls_essai::deposer(serveurEssai(), table, lignes);
  }
  // A local product with its baseline, as the stock engine keeps them.
  static void produitLocal(const QString& barcode, double qte, const QString& etat = QStringLiteral("ok")) {
    inserer(QStringLiteral("produits"), {{"barcode", barcode},
                                         {"produit", "Local " + barcode},
                                         {"qte", qte},
                                         {"idm", "M1"},
                                         {"id_suc", "S1"},
                                         {"etat", etat},
                                         {"nature", "Produit"}});
    // The opening balance repeats the product's quantity: with 10 in both, sheet and journal agree
    // before the pull. It is dated 10 March so that it precedes the movements of the 12th.
    inserer(QStringLiteral("entre_sorties"), {{"barcode", barcode},
                                              {"operation", "Report initial"},
                                              {"qte", qte},
                                              {"status", "0"},
                                              {"idm", "M1"},
                                              {"id_suc", "S1"},
                                              {"etat", "ok"},
                                              {"date_operation", "2024-03-10 00:00:00"},
                                              {"iu", "R" + barcode}});
  }
  // Returns -1 when no product has the barcode, so that 0 still means a product with an empty
  // stock.
  static double qteProduit(const QString& barcode) {
    const Rows r = base().rawQuery(QStringLiteral("SELECT qte FROM produits WHERE barcode = ?"), {barcode});
    return r.isEmpty() ? -1 : r.first().value(QStringLiteral("qte")).toDouble();
  }
  // One entry per request with repeats kept, so the size of the list is also the number of
  // requests.
  QStringList actionsRecues(const QString& chemin = kCheminImportEssai) {
    QStringList a;
    for (const RequeteHttp& r : serveurEssai().requetesRecues(chemin)) a << r.champ(QStringLiteral("action"));
    return a;
  }
  static QStringList pull(bool force = false) {
    return attendre(JournalPullService::instance().pullDelta(force));
  }
  // The cast comes before the product: 30 days are 2,592,000,000 ms, more than a 32-bit int holds.
  static void avancer(int secondes) { horloge::avancer(qint64(secondes) * 1000); }
  // Answers the import endpoint's action with that body instead of the stand-in.
  void repondre(const QString& action, const QByteArray& corps) {
    // The captures are copies because the interceptor outlives this call. The action alone is
    // compared, not the path, and only the body is set: the rest of the answer keeps its defaults.
    serveurEssai().setIntercepteur([action, corps](const RequeteHttp& r) -> std::optional<ReponseHttp> {
      if (r.champ(QStringLiteral("action")) != action) return std::nullopt;
      ReponseHttp rep;
      rep.corps = corps;
      return rep;
    });
  }
};
