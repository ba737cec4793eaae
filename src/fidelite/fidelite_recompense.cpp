/*
 * Decides whether a purchase earns the percentage discount of the n-th purchase reward and how
 * large it is. The settings are read from preferences at each call; "pour" then counts the
 * client's earlier qualifying purchases and hands that count to "verdict", which is plain
 * arithmetic without I/O. The count comes from the server when "internet_only" is "oui", otherwise
 * from the local database on a worker thread. In both modes a failed count becomes 0 instead of
 * reaching the caller as an error.
 */
#include "fidelite/fidelite_recompense.h"

#include <QDebug>
#include <cmath>

#include "core/connexion_sqlite.h"
#include "core/database_service.h"
#include "core/erreur.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/options_tenant.h"
#include "core/preference.h"
#include "core/preferences_store.h"
#include "core/serveur_client.h"
#include "core/travailleur_base.h"
#include "fidelite/fidelite_locale.h"
#include "fidelite/fidelite_service.h"

namespace {
// A whole number as is, else with the given decimals; "." as separator.
QString nombreTexteRecomp(double d, int decimales) {
  // With one decimal, 10.0 gives "10" and 12.5 gives "12.5".
  if (d == std::floor(d)) return QString::number(qint64(d));
  return QString::number(d, 'f', decimales);
}

// Not a coroutine: no frame holds the job's lambda.
QCoro::Task<int> achatsSurFilRecomp(QString idm, QString client, QString devise, QString telephone,
                                    double min) {
  // The job captures its arguments by copy, so it owns its strings whichever thread runs it and
  // however long it waits.
  return FideliteService::_travailleur().executer([=](ConnexionSqlite& c) {
    return fideliteLocale::achatsComptes(c, idm, client, devise, telephone, min);
  });
}

// Purchases still needed, counted from the n earlier ones. With rank 10 and repetition, n = 13
// gives 10 - 3 = 7 and n = 10 gives a full 10. Without repetition, n = 4 gives 6 and n = 10 gives
// -1: no reward is left to reach. The rank must not be 0 because of the modulo.
int restantsRecomp(int n, int rang, bool repeter) {
  if (repeter) return rang - (n % rang);
  return n < rang ? rang - n : -1;
}
}  // namespace

bool FideliteRecompense::active() { return OptionsTenant::active(QStringLiteral("fidelite_recompense")); }

// An unreadable, zero or negative setting gives 0, which callers treat as no reward; 250 is capped
// to 100.
double FideliteRecompense::pourcent() {
  const double v = lecteurNombre::valeur(preference::texte(QStringLiteral("fid_recomp_pct"))).value_or(0);
  if (v <= 0) return 0;
  return std::min(v, 100.0);
}

int FideliteRecompense::rang() {
  // Rounded to a whole rank, so 9.6 gives 10, while 0.4 rounds to 0 and falls back to 10. The cap
  // is applied in 64 bits before narrowing to int, and the result is at least 1, as the modulo in
  // the verdict needs.
  const qint64 r =
      std::llround(lecteurNombre::valeur(preference::texte(QStringLiteral("fid_recomp_rang"))).value_or(10));
  return r > 0 ? int(std::min<qint64>(r, 1000000)) : 10;
}

double FideliteRecompense::minimum() {
  const double v = lecteurNombre::valeur(preference::texte(QStringLiteral("fid_recomp_min"))).value_or(0);
  return v < 0 ? 0 : v;
}

QString FideliteRecompense::devise() {
  auto& p = PreferencesStore::instance();
  const QString d = p.texte(QStringLiteral("fid_recomp_devise")).trimmed();
  if (!d.isEmpty()) return d;
  return p.getString(QStringLiteral("devise")).value_or(QStringLiteral("FC"));
}

bool FideliteRecompense::repeter() {
  // Only the exact text "non" stops the repetition; other values keep it on.
  return PreferencesStore::instance().texte(QStringLiteral("fid_recomp_repete")) != QLatin1String("non");
}

QString FideliteRecompense::libelle() {
  const double pct = pourcent();
  if (pct <= 0) return {};
  const int r = rang();
  const double min = minimum();
  QString t = nombreTexteRecomp(pct, 1) + QStringLiteral(" % de réduction au ") +
              (r == 1 ? QStringLiteral("1er") : QString::number(r) + QLatin1Char('e')) +
              QStringLiteral(" achat");
  if (min > 0) t += QStringLiteral(" à partir de ") + montants::formatMontantDocument(min, devise());
  return t;
}

ResultatRecompense FideliteRecompense::verdict(int n, bool qualifie, double montant, int rang,
                                               double pourcent, const QString& devise, bool repeter) {
  ResultatRecompense v;
  v.rang = rang;
  v.pourcent = pourcent;
  v.devise = devise;
  // A purchase that does not qualify leaves the reached rank at 0 and does not move the count
  // forward.
  if (!qualifie) {
    v.achatsRestants = restantsRecomp(n, rang, repeter);
    return v;
  }
  // n excludes the purchase at hand, hence n + 1. With rank 10, n = 19 is rewarded as the 20th
  // purchase when repeating; without repetition only n = 9 is.
  const bool recompense = repeter ? (n + 1) % rang == 0 : n + 1 == rang;
  v.remise = recompense ? montants::arrondi(montant * pourcent / 100) : 0;
  // A discount that rounds to less than one cent is not granted, even on the rewarded purchase.
  v.accordee = recompense && montants::centimes(v.remise) > 0;
  v.rangAtteint = n + 1;
  v.achatsRestants = recompense ? 0 : restantsRecomp(n, rang, repeter);
  return v;
}

QCoro::Task<ResultatRecompense> FideliteRecompense::pour(QString client, QString deviseAchat,
                                                         QString telephone, double montant) {
  if (!active()) co_return ResultatRecompense{};
  const double pct = pourcent();
  if (pct <= 0) co_return ResultatRecompense{};
  const int r = rang();
  const double min = minimum();
  const QString dev = devise();
  client = client.trimmed();
  // Amounts are not converted: a purchase in another currency than the rule's gets the neutral
  // verdict, as does one without a client.
  if (client.isEmpty() || deviseAchat.trimmed() != dev) co_return ResultatRecompense{};
  // Comparing in cents keeps floating-point noise from deciding at the threshold. The second test
  // excludes a zero amount when the minimum is 0.
  const bool qualifie =
      montants::centimes(montant) >= montants::centimes(min) && montants::centimes(montant) > 0;
  const int n = co_await achatsComptes(client, dev, telephone, min);
  co_return verdict(n, qualifie, montant, r, pct, dev, repeter());
}

// On failure the result is 0, the same as for a client without purchases: at rank 10 that means no
// reward, while at rank 1 a qualifying purchase is still rewarded.
QCoro::Task<int> FideliteRecompense::achatsComptes(QString client, QString deviseRegle, QString telephone,
                                                   double min) {
  const QString idm = PreferencesStore::instance().texte(QStringLiteral("idm")).trimmed();
  if (idm.isEmpty()) co_return 0;
  if (PreferencesStore::instance().texte(QStringLiteral("internet_only")) == QLatin1String("oui")) {
    // Trailing zeros go but one decimal stays: 1500 is sent as "1500.0" and 12.5 as "12.5".
    QString minTexte = QString::number(min, 'f', 6);
    while (minTexte.endsWith(QLatin1Char('0')) && !minTexte.endsWith(QStringLiteral(".0"))) minTexte.chop(1);
    const ChampsFormulaire champs{{QStringLiteral("action"), QStringLiteral("recompense_achats")},
                                  {QStringLiteral("idm"), idm},
                                  {QStringLiteral("client"), client.trimmed()},
                                  {QStringLiteral("telephone"), telephone},
                                  {QStringLiteral("minimum"), minTexte},
                                  {QStringLiteral("devise"), deviseRegle}};
    ReponseServeur r = co_await ServeurClient::instance().postFormulaire(FideliteService::kChemin, champs,
                                                                         horloge::delaiMs(kDelaiMs));
    if (r.echec == EchecServeur::ErreurHttp || (r.ok() && r.statutHttp != 200)) co_return 0;
    if (!r.ok()) {
      qInfo().noquote() << QStringLiteral("FideliteRecompense._enLigne : ") + r.texteEchec();
      co_return 0;
    }
    if (!r.lireJson()) {
      // A body that reads as no JSON object is "not a JSON object", not a transport failure.
      co_return 0;
    }
    if (!serveur::status(r.json)) co_return 0;
    const QJsonValue a = r.json.value(QStringLiteral("achats"));
    const std::optional<double> lu = lecteurNombre::valeur(a);
    if (!lu) co_return 0;
    const double d = *lu;
    // A count with a fraction is refused, not truncated.
    if (d != std::floor(d)) co_return 0;
    co_return int(d);
  }
  try {
    // Groups every sale of the client: off the UI thread, the till stays responsive meanwhile.
    co_await DatabaseService::instance().database();
    co_return co_await achatsSurFilRecomp(idm, client, deviseRegle, telephone, min);
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("FideliteRecompense._local : ") + texteErreur(e);
  }
  // Reached only after a caught database error.
  co_return 0;
}
