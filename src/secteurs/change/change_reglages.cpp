/*
 * Reads the exchange desk's rules from this device's preferences, saves them, and converts amounts
 * between currencies. enregistrer() stores the recognised keys locally first, then posts them when
 * the signed-in role is administrator. It leaves the reason of a failed save in a shared variable
 * that message() reads back, so message() belongs right after the save it reports on. devises()
 * asks the server, falls back to the local table, and puts the local currency at the head of
 * whatever it obtained.
 */
#include "secteurs/change/change_reglages.h"

#include <QDebug>
#include <QJsonArray>

#include "core/erreur.h"
#include "core/executor.h"
#include "core/horloge.h"
#include "core/journee_commerciale.h"
#include "core/preferences_store.h"
#include "secteurs/change/niveaux_tresorerie_change.h"

const QString ChangeReglages::kChemin = QStringLiteral("/meruva/mob/api_change_reglages.php");
const QString ChangeReglages::kCheminDevises = QStringLiteral("/meruva/mob/api_devises.php");

namespace {
// Why the last enregistrer() did not reach the whole firm, emptied on success. One variable serves
// all callers, so a second save replaces the reason left by the first.
QString raisonDerniereChange;

// Only the exact text "oui" turns a rule on; any other stored text, such as "Oui", counts as off.
bool regleChange(const char* cle, const char* defaut) {
  return PreferencesStore::instance().texte(QString::fromLatin1(cle), QString::fromLatin1(defaut)) ==
         QLatin1String("oui");
}

// Trims before comparing, so "USD " and "USD" give a single entry. Blanks are dropped and the
// order of first appearance is kept.
void ajouterDeviseChange(QStringList& l, const QString& brut) {
  const QString code = brut.trimmed();
  if (!code.isEmpty() && !l.contains(code)) l.append(code);
}
}  // namespace

// Also the filter of enregistrer(): a key missing from this list is neither stored nor sent.
const QStringList& ChangeReglages::cles() {
  static const QStringList c{QStringLiteral("chg_devise_locale"), QStringLiteral("chg_bloquer_solde"),
                             QStringLiteral("chg_capital_exige"), QStringLiteral("chg_gain_hors_journal")};
  return c;
}

QString ChangeReglages::deviseLocale() {
  const QString d = PreferencesStore::instance().texte(QStringLiteral("chg_devise_locale")).trimmed();
  return d.isEmpty() ? QStringLiteral("FC") : d;
}

QCoro::Task<QStringList> ChangeReglages::devises(Executor* db, QString idm, bool enLigne) {
  QStringList codes;
  try {
    bool lues = false;
    if (enLigne) {
      ChampsFormulaire champs;
      champs.append({QStringLiteral("action"), QStringLiteral("list")});
      champs.append({QStringLiteral("idm"), idm});
      ReponseServeur r = co_await ServeurClient::instance().postFormulaire(kCheminDevises, champs,
                                                                           horloge::delaiMs(kDelaiDevisesMs));
      if (r.ok() && r.lireJson() && serveur::status(r.json)) {
        for (const QJsonValue& v : r.json.value(QStringLiteral("data")).toArray())
          ajouterDeviseChange(codes, serveur::texte(v.toObject().value(QStringLiteral("devise"))));
        // Set even for an empty list: a valid answer from the server stands as it is, and the
        // local table is not consulted.
        lues = true;
      }
    }
    if (!lues && db) {
      const Rows lignes = db->rawQuery(
          QStringLiteral(
              "SELECT DISTINCT devise FROM devises WHERE idm = ? AND (status = '0' OR status = '' OR "
              "status IS NULL) ORDER BY id"),
          {idm});
      for (const Row& l : lignes) ajouterDeviseChange(codes, l.value(QStringLiteral("devise")).toString());
    }
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("ChangeReglages.devises : lecture impossible (") + texteErreur(e) +
                                QStringLiteral(")");
  }
  // Done after the catch, so a failed read still gives a usable list. With FC as local currency,
  // USD, FC, EUR becomes FC, USD, EUR.
  const QString locale = deviseLocale();
  codes.removeAll(locale);
  codes.prepend(locale);
  co_return codes;
}

QCoro::Task<bool> ChangeReglages::enregistrer(ChampsFormulaire valeurs) {
  auto& p = PreferencesStore::instance();
  ChampsFormulaire gardes;
  // The local write precedes the session and role checks, so this device applies the rules even
  // when nothing can be sent. That is why a false result does not mean that nothing was saved.
  p.ecrireEnLot([&] {
    for (const auto& [cle, valeur] : valeurs) {
      if (!cles().contains(cle)) continue;
      gardes.append({cle, valeur});
      p.setString(cle, valeur);
    }
  });
  if (gardes.isEmpty()) {
    raisonDerniereChange = QStringLiteral("Aucun réglage reconnu.");
    co_return false;
  }
  const QString idm = p.texte(QStringLiteral("idm"));
  const QString id = p.texte(QStringLiteral("id"));
  if (idm.isEmpty() || id.isEmpty()) {
    raisonDerniereChange = QStringLiteral("Session incomplète : reconnectez-vous.");
    co_return false;
  }
  // Lowered before comparing, so a role stored as "Admin" passes too.
  if (p.texte(QStringLiteral("role")).toLower() != QLatin1String("admin")) {
    raisonDerniereChange = QStringLiteral(
        "Enregistré sur ce poste seulement : seul l'administrateur applique ces règles à tous les postes.");
    co_return false;
  }
  ChampsFormulaire champs;
  champs.append({QStringLiteral("action"), QStringLiteral("ecrire_change_reglages")});
  champs.append({QStringLiteral("idm"), idm});
  champs.append({QStringLiteral("id"), id});
  champs += gardes;
  const ReponseServeur r =
      co_await ServeurClient::instance().postFormulaire(kChemin, champs, horloge::delaiMs(kDelaiMs));
  const ReponseReglage lue = lireReponseReglage(r);
  switch (lue.nature) {
    case ReponseReglage::Succes:
      raisonDerniereChange.clear();
      co_return true;
    case ReponseReglage::StatutHttp:
      raisonDerniereChange =
          QStringLiteral("Le serveur a répondu ") + QString::number(lue.statutHttp) + QLatin1Char('.');
      co_return false;
    case ReponseReglage::Autre:
      raisonDerniereChange = lue.raison;
      co_return false;
    // Leaves the switch for the log and the "saved on this device" text below; the values are
    // already in the preferences.
    case ReponseReglage::SansReponse:
      break;
  }
  qInfo().noquote() << QStringLiteral("ChangeReglages : envoi impossible (") + lue.erreur +
                           QStringLiteral(")");
  raisonDerniereChange =
      QStringLiteral("Enregistré sur ce poste. Les autres postes l'auront dès que la connexion revient.");
  co_return false;
}

QString ChangeReglages::message(bool ok, const QString& libelle) {
  if (ok)
    return libelle +
           QStringLiteral(
               " enregistré pour toute l'entreprise. Les autres postes l'appliqueront dans la minute.");
  // An empty reason would leave a trailing space, which trimmed() removes.
  return (libelle + QStringLiteral(" enregistré. ") + raisonDerniereChange).trimmed();
}

bool ChangeReglages::bloquerSiSoldeInsuffisant() { return regleChange("chg_bloquer_solde", "oui"); }
bool ChangeReglages::capitalExige() { return regleChange("chg_capital_exige", "non"); }
bool ChangeReglages::gainHorsJournal() { return regleChange("chg_gain_hors_journal", "non"); }

QCoro::Task<QString> ChangeReglages::motifSiCapitalManquant(Executor* db, QString idm) {
  if (!capitalExige()) co_return QString();
  try {
    if (co_await NiveauxTresorerieChange::capitalEnregistre(db, idm)) co_return QString();
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("ChangeReglages.motifSiCapitalManquant : ") + texteErreur(e);
    // A ledger that cannot be read blocks the operation just as a missing capital does, with the
    // error in the text.
    co_return QStringLiteral("Impossible de vérifier le capital de départ : ") + texteErreur(e);
  }
  co_return QStringLiteral(
      "Aucun capital de départ n'est enregistré. L'administrateur doit le saisir dans Solde de caisse avant "
      "toute opération.");
}

// False in one case only: the rule is on and the customer hands over the local currency.
bool ChangeReglages::gainJournalisable(const QString& deviseRecue) {
  return !gainHorsJournal() || deviseRecue.trimmed() != deviseLocale();
}

double ChangeReglages::convertir(const QString& locale, const QString& source, const QString& cible,
                                 double montant, double taux) {
  // Written as a negation so that NaN is refused along with zero and negative rates. It comes
  // before the same-currency test, so even FC to FC gives 0 without a valid rate.
  if (!(taux > 0)) return 0;
  if (source == cible) return montant;
  // With FC as local currency and a rate of 2000, 10000 FC to USD gives 5, and the next case turns
  // 5 USD back into 10000 FC.
  if (source == locale) return montant / taux;
  if (cible == locale) return montant * taux;
  return montant / taux;
}

double ChangeReglages::tauxPropose(const QString& locale, const QString& source, const QString& cible,
                                   double taux1, double taux2) {
  // With FC as local currency, FC to USD proposes taux1; USD to FC, USD to EUR and FC to FC
  // propose taux2.
  return source == locale && cible != locale ? taux1 : taux2;
}
