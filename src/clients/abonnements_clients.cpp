/*
 * Handles a customer's subscription from the choice of a formula to its payment. souscrire stores
 * the chosen formula on the customer's row; payer then works out the next due date and, in one
 * transaction, writes a sale line and moves that date. The caller reads PreferencesPaiement first
 * and passes it in, so payer itself does not consult the preferences. syncVentesBackground is a
 * separate step that payer does not start.
 */
#include "clients/abonnements_clients.h"

#include "core/database_service.h"
#include "core/envoi_manuel.h"
#include "core/erreur.h"
#include "core/executor.h"
#include "core/formats_date.h"
#include "core/iu_util.h"
#include "core/preferences_store.h"
#include "core/proprietaires.h"
#include "vente/ecriture_vente.h"

ecritureVente::Regles ecritureVente::Prereglage<abonnementsClients::Paiement>::regles() {
  Reglages r;
  r.ligneCleeParLaVente = true;
  r.ligneSansServeur = true;
  return Regles(r);
}

namespace abonnementsClients {

QDate calculateDateFin(const QDate& base, int n, const QString& frequence) {
  const QString f = frequence.toLower();
  // Built from the first of the month, then the day added: an overflowing day carries over.
  const auto mois = [&](int m) {
    // Counting months from January lets addMonths cross years: 30 November 2025 plus one trimestre
    // reaches 1 February 2026, and the 29 days added then give 2 March.
    return QDate(base.year(), 1, 1).addMonths(base.month() - 1 + m).addDays(base.day() - 1);
  };
  if (f == QLatin1String("semaine")) return base.addDays(7LL * n);
  if (f == QLatin1String("mois") || f == QLatin1String("mensuel")) return mois(n);
  if (f == QLatin1String("trimestre")) return mois(3 * n);
  if (f == QLatin1String("semestre")) return mois(6 * n);
  // The same carry applies to years: 29 February 2024 plus one year starts at 1 February 2025 and
  // ends on 1 March 2025.
  if (f == QLatin1String("annuel")) return QDate(base.year() + n, base.month(), 1).addDays(base.day() - 1);
  // A frequency not matched above, an empty one included, counts n as days.
  return base.addDays(n);
}

int repetitions(const QString& texte) {
  bool ok = false;
  const int n = texte.trimmed().toInt(&ok);
  return ok ? n : 1;
}

Rows formules(Executor& db, const QString& idm, const QString& idSuc) {
  return db.rawQuery(
      QStringLiteral("SELECT iu, description, prix, devise, frequence FROM formules "
                     "WHERE CAST(status AS TEXT) = '0' AND idm = ? AND id_suc = ? ORDER BY iu DESC"),
      {idm, idSuc});
}

void souscrire(DatabaseService& db, const Souscription& s) {
  const proprietaires::Portee portee(proprietaires::Proprietaire::clients);
  // The subscription lives in columns named for other uses: the price in prix_loyer, the currency
  // in bien, the formula's key in iutable, the number of times in garantie. Code that reads it
  // back must follow the same mapping.
  db.update(QStringLiteral("clients"),
            {{QStringLiteral("nature_garantie"), QStringLiteral("souscrit")},
             {QStringLiteral("iutable"), s.iuFormule},
             {QStringLiteral("description_garantie"), s.formule},
             {QStringLiteral("prix_loyer"), s.montant},
             {QStringLiteral("bien"), s.devise},
             {QStringLiteral("frequence"), s.frequence},
             {QStringLiteral("garantie"), s.nombreFois},
             {QStringLiteral("date_debut"), s.datePremier}},
            QStringLiteral("iu = ?"), {s.iuClient});
}

PreferencesPaiement PreferencesPaiement::lire() {
  const auto& p = PreferencesStore::instance();
  PreferencesPaiement r;
  r.nom = p.texte(QStringLiteral("nom"));
  r.idm = p.texte(QStringLiteral("idm"));
  r.idsuc = p.texte(QStringLiteral("idsuc"));
  r.email = p.texte(QStringLiteral("email"));
  r.id = p.texte(QStringLiteral("id"));
  r.dateStricte =
      p.texte(QStringLiteral("payer_abonnement_date_stricte"), QStringLiteral("no")) == QLatin1String("oui");
  return r;
}

namespace {
// "FS" + stamp, with "-2", "-3"... when this branch already holds that number.
QString factureUnique(Executor& db, const QString& idm, const QString& idSuc, const QString& tampon) {
  // Also bars the last number handed out when its transaction was rolled back and left no row in
  // ventes to be found.
  static QString dernier;
  const QString base = QStringLiteral("FS") + tampon;
  QString n = base;
  for (int i = 2;; ++i) {
    const bool pris = !db.rawQuery(QStringLiteral("SELECT 1 FROM ventes WHERE facture = ? AND idm = ? AND "
                                                  "id_suc = ? LIMIT 1"),
                                   {n, idm, idSuc})
                           .isEmpty();
    if (!pris && n != dernier) break;
    n = base + QLatin1Char('-') + QString::number(i);
  }
  dernier = n;
  return n;
}

// The subscription's one paid line, through the sale writer: a service of no stock, keyed apart from its
// invoice, the formula as its bar code.
void ecrireLigne(Executor& e, const Paiement& p, const PreferencesPaiement& prefs, const QDateTime& quand,
                 const ResultatPaiement& r) {
  ecritureVente::LigneDirecte l(ecritureVente::regles<Paiement>());
  l.vendeur(prefs.nom, prefs.email, prefs.idm, prefs.idsuc);
  l.saisie.client = p.client;
  l.saisie.telephone = p.tel;
  // The amount paid covers all the periods while the article keeps the unit price: 3 periods at 10
  // give 30 paid, prix 10 and qte 3.
  l.payee(p.devise, p.prix * r.n);
  l.article.iu = QStringLiteral("AB2025AFMMC");
  l.article.categorie = QStringLiteral("IAB2025AFMMC");
  l.article.barcode = p.iuFormule;
  l.article.produit = p.description;
  l.article.prix = p.prix;
  l.article.qte = r.n;
  l.article.nature = QStringLiteral("Abonnement");
  l.article.unite = QStringLiteral("detail");
  l.facture = r.facture;
  l.cle = r.iu;
  l.quand = quand;
  l.ecrire(e);
}
}  // namespace

ResultatPaiement payer(DatabaseService& db, const Paiement& p, const PreferencesPaiement& prefs,
                       const QDateTime& quand) {
  ResultatPaiement r;
  r.n = repetitions(p.nombre);
  // Strict mode counts from the current due date, so paying late gains no days. With a due date of
  // 1 March, a payment on 10 March and one month, the next date is 1 April in strict mode and 10
  // April otherwise.
  const QString texteBase = prefs.dateStricte ? p.dateDebutActuelle : p.datePaiement;
  // Ten characters keep only the day when the stored text also carries a time.
  const QDate base = QDate::fromString(texteBase.left(10), Qt::ISODate);
  // Thrown before the transaction opens, so a bad date writes nothing.
  if (!base.isValid())
    throw ErreurMeruva(QStringLiteral("date d'échéance invalide (") + texteBase + QLatin1Char(')'));
  r.nouvelleEcheance = calculateDateFin(base, r.n, p.frequence).toString(Qt::ISODate);
  const QString tampon = quand.toString(formatsDate::kHorodatage);
  db.transaction([&](Executor& e) {
    // The number is looked up in the transaction that uses it. facture and iu must both be filled
    // before ecrireLigne, which copies them into the sale line.
    r.facture = factureUnique(e, prefs.idm, prefs.idsuc, tampon);
    r.iu = QStringLiteral("C") + prefs.id + tampon + queueIu();
    ecrireLigne(e, p, prefs, quand, r);
    const proprietaires::Portee portee(proprietaires::Proprietaire::clients);
    // Setting etat to "no" along with the date marks the customer's row as still to be sent.
    e.update(
        QStringLiteral("clients"),
        {{QStringLiteral("date_debut"), r.nouvelleEcheance}, {QStringLiteral("etat"), QStringLiteral("no")}},
        QStringLiteral("iu = ?"), {p.iuClient});
  });
  return r;
}

QCoro::Task<> syncVentesBackground(QString idm, QString idSuc) {
  EnvoiManuel envoi;
  envoi.table = QStringLiteral("ventes");
  envoi.selection = QStringLiteral("idm = ? AND id_suc = ? AND etat = 'no'");
  // Bound to the two placeholders of the selection, so the order matters.
  envoi.arguments = {idm, idSuc};
  envoi.chemin = QStringLiteral("/meruva/mob/sync_ventes.php");
  envoi.champ = QStringLiteral("ventes");
  envoi.autresChamps = {{QStringLiteral("idm"), idm}};
  envoi.tranche = 0;
  envoi.delaiMs = 10000;
  // Credit lines stay for the synchronisation engine.
  envoi.extraMarquage = QStringLiteral("COALESCE(CAST(status AS TEXT), '') <> '5'");
  try {
    co_await envoiManuel::envoyer(std::move(envoi));
  } catch (const std::exception&) {
    // A failed upload leaves the rows to send; the engine takes them later.
  }
}

}  // namespace abonnementsClients
