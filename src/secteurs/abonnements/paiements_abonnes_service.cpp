/*
 * Keeps subscribers' service lines and payments, through the server when the context is online,
 * otherwise in the local tables prestation_abonnes, parts_paiements_abonnes and ventes. A payment
 * is split by currency, spread over the lines, then written in one transaction together with the
 * share taken from each line, and a deletion works back from those shares. Changed lines are
 * marked etat 'no' and their numbers handed to a push once the local write is done. The two list
 * reads log a failure and return no rows, while writes and totals let it reach the caller.
 */
#include "secteurs/abonnements/paiements_abonnes_service.h"

#include <QDebug>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <algorithm>

#include "core/database_service.h"
#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/evenement_refuse.h"
#include "core/executor.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/preferences_store.h"
#include "core/proprietaires.h"
#include "core/une_fois.h"
#include "secteurs/abonnements/abonnes_service.h"
#include "vente/ecriture_vente.h"

// LigneVente needs no definition: it is a tag whose only use is to select this preset when
// ecrireVente builds its sale line.
ecritureVente::Regles ecritureVente::Prereglage<paiementsAbonnes::LigneVente>::regles() {
  Reglages r;
  r.remplacer = false;
  r.ligneSansArticle = true;
  r.ligneSansAchat = true;
  r.ligneSansMois = true;
  r.ligneALHeure = true;
  r.ligneSansInconnus = true;
  return Regles(r);
}

namespace paiementsAbonnes {
// One currency's share of a payment, ready to write (named: a coroutine frame holds it).
struct Part {
  QString devise;
  // Empty after repartir; payer fills it before anything is written, because the lines, the shares
  // and the sale row are all tied together by it.
  QString facture;
  QList<Allocation> allocations;
  // Sum of what the allocations really took, so it is lower than the amount handed over when that
  // exceeds the due.
  qint64 centimesPayes = 0;
};

namespace {
abonnes::Contexte contexteAbonnes(const Contexte& c) { return {c.idm, c.idSuc}; }

Rows lignesJson(const QJsonArray& a) {
  Rows r;
  for (const QJsonValue& v : a) r << v.toObject().toVariantMap();
  return r;
}

// Groups the lines by currency and spreads each sum over its own group. Example: lines id 7 (30
// USD), id 5 (1000 FC) and id 3 (20 USD) with a single sum of 40 USD give a USD part that settles
// id 3 and takes 20 of the 30 on id 7, then an FC part without allocations.
QList<Part> repartir(const Contexte& c, const Rows& services, const QList<QPair<QString, double>>& sommes) {
  QStringList ordre;
  QHash<QString, Rows> groupes;
  for (const Row& s : services) {
    const QString d = deviseDe(s, c);
    // The hash has no order of its own, so the first sighting of each currency is remembered
    // apart.
    if (!groupes.contains(d)) ordre << d;
    groupes[d] << s;
  }
  QList<Part> parts;
  for (const QString& d : ordre) {
    Rows g = groupes.value(d);
    // prestations lists the newest line first, so the group is put in id order here; _allocate
    // pays in the order it is given.
    std::stable_sort(g.begin(), g.end(), [](const Row& a, const Row& z) {
      return a.value(QStringLiteral("id")).toLongLong() < z.value(QStringLiteral("id")).toLongLong();
    });
    // A currency without a sum stays at 0, which allocates nothing; a sum in a currency that no
    // line is due in is not used.
    double montant = 0;
    for (const auto& [devise, m] : sommes)
      if (devise == d) montant = m;
    Part p;
    p.devise = d;
    p.allocations = _allocate(g, montant);
    // Added up in whole cents so that many small shares cannot drift as doubles would.
    for (const Allocation& a : p.allocations) p.centimesPayes += montants::centimes(a.paid);
    parts << p;
  }
  return parts;
}

// One receipt line per allocation, showing the amount taken now and not what the line was due; a
// part without allocations adds none.
Rows lignesRecu(const QList<Part>& parts, const Contexte& c, const QString& jour, const QString& heure) {
  Rows lignes;
  for (const Part& p : parts)
    for (const Allocation& a : p.allocations)
      lignes << Row{
          {QStringLiteral("date_operation"), jour}, {QStringLiteral("heure_operation"), heure},
          {QStringLiteral("montant"), a.paid},      {QStringLiteral("devise"), p.devise},
          {QStringLiteral("nom_user"), c.nom},      {QStringLiteral("iu"), a.p.value(QStringLiteral("iu"))}};
  return lignes;
}

// Writes the single sale row of one currency for the amount allocated, so money beyond the due
// does not enter the sale. It runs on the executor of the caller's transaction and stands or falls
// with the line updates.
void ecrireVente(Executor& ex, const Contexte& c, const Row& abonne, const Part& p, const QString& mode,
                 const QDateTime& quand) {
  ecritureVente::LigneDirecte l(ecritureVente::regles<LigneVente>());
  l.vendeur(c.nom, c.email, c.idm, c.idSuc);
  l.saisie.client = enTexte::champ(abonne, "nom");
  l.saisie.telephone = enTexte::champ(abonne, "telephone");
  l.saisie.modePaiement = mode;
  l.payee(p.devise, double(p.centimesPayes) / 100);
  // The article's number is the subscriber's own, not that of a product or of a service line.
  l.article.iu = enTexte::champ(abonne, "iu");
  l.article.produit = QStringLiteral("Prestation abonnement - ") + l.saisie.client;
  l.article.prix = l.montants.total;
  // paiements and the later-payment check in annulerPaiement select sale rows on this nature;
  // another value here would hide new payments from both.
  l.article.nature = QStringLiteral("Service");
  l.article.unite = QStringLiteral("detail");
  // Invoice and key are the same number, which is how annulerPaiement finds the sale rows to
  // retire.
  l.facture = l.cle = p.facture;
  // The payment is one event: its sale falls with the lines it settled should another device win one.
  l.article.propres.insert(QLatin1String(evenementRefuse::kColonne), p.facture);
  l.quand = quand;
  l.ecrire(ex);
}

// The lines and sale rows of a payment, in one transaction; gives the lines touched.
QStringList ecrirePaiement(QList<Part>& parts, const Contexte& c, const Row& abonne, const QString& mode,
                           const QDateTime& quand) {
  const proprietaires::Portee portee(proprietaires::Proprietaire::abonnements);
  QStringList touchees;
  DatabaseService::instance().transaction([&](Executor& ex) {
    for (Part& p : parts) {
      for (const Allocation& a : p.allocations) {
        // Read again inside the write: the list may have been drawn before another payment settled it.
        const Rows actuelle =
            ex.rawQuery(QStringLiteral("SELECT status_paie FROM prestation_abonnes WHERE id = ?"),
                        {a.p.value(QStringLiteral("id"))});
        // The exception leaves the shared transaction, so the payment's other currencies are given
        // up with this one.
        if (!actuelle.isEmpty() && enTexte::champ(actuelle.first(), "status_paie") == QLatin1String("paid"))
          throw ErreurMeruva(QStringLiteral("Prestation déjà payée : la liste a changé, rouvrez-la."));
        // Set for full and part payments alike: the line names only its latest payment, and the
        // earlier ones are known from parts_paiements_abonnes alone.
        Row maj{{QStringLiteral("iu_vente"), p.facture}, {QStringLiteral("etat"), QStringLiteral("no")}};
        // A settled line keeps its montant and only changes state. A lowered line stays pending
        // with montant cut to the remainder: 20 taken from 30 stores montant 10 and montant_reduit
        // 20.
        if (a.full) {
          maj.insert(QStringLiteral("status_paie"), QStringLiteral("paid"));
          maj.insert(QStringLiteral("montant_reduit"), 0);
          maj.insert(QLatin1String(evenementRefuse::kColonne), p.facture);
        } else {
          maj.insert(QStringLiteral("montant"), a.newMontant);
          maj.insert(QStringLiteral("montant_reduit"), a.paid);
        }
        ex.update(QStringLiteral("prestation_abonnes"), maj, QStringLiteral("id = ?"),
                  {a.p.value(QStringLiteral("id"))});
        // The record rendreParts undoes the payment from: the amount taken, and solde 1 when that
        // settled the line. Without it a deletion has only the line's own columns to go by, which
        // hold just the last payment.
        ex.insert(QStringLiteral("parts_paiements_abonnes"),
                  {{QStringLiteral("idm"), c.idm},
                   {QStringLiteral("iu_vente"), p.facture},
                   {QStringLiteral("id_ligne"), a.p.value(QStringLiteral("id"))},
                   {QStringLiteral("montant"), a.paid},
                   {QStringLiteral("solde"), a.full ? 1 : 0}});
        touchees << enTexte::champ(a.p, "iu");
      }
      // A currency that received no sum leaves no sale row.
      if (p.centimesPayes > 0) paiementsAbonnes::ecrireVente(ex, c, abonne, p, mode, quand);
    }
  });
  return touchees;
}

// Each line gets back what this payment took from it, whichever payment it last saw. A line it had
// settled names it still: the server tells this undo from the undo of another device's payment.
void rendreParts(Executor& ex, const Rows& parts, const QString& paiement, QStringList& touchees) {
  for (const Row& part : parts) {
    const QVariant id = part.value(QStringLiteral("id_ligne"));
    const Rows l = ex.rawQuery(
        QStringLiteral("SELECT iu, status_paie, montant FROM prestation_abonnes WHERE id = ?"), {id});
    // A line that is gone has nothing to get back; the remaining shares are still returned.
    if (l.isEmpty()) continue;
    Row maj{{QStringLiteral("iu_vente"), QString()},
            {QStringLiteral("montant_reduit"), 0},
            {QStringLiteral("etat"), QStringLiteral("no")}};
    // A settled line never had its montant lowered by this payment, so only its state goes back to
    // pending and the share is not added.
    if (part.value(QStringLiteral("solde")).toInt() == 1) {
      maj.insert(QStringLiteral("status_paie"), QStringLiteral("pending"));
      maj.insert(QStringLiteral("iu_vente"), paiement);
      // Unpaid again, the line is no row of the payment's event.
      maj.insert(QLatin1String(evenementRefuse::kColonne), QVariant());
    } else {
      // The share is added to the current amount, in cents: 10 still due plus 20 taken gives 30
      // again. An amount that cannot be read counts as 0.
      maj.insert(QStringLiteral("montant"),
                 double(montants::centimes(
                            lecteurNombre::valeur(l.first().value(QStringLiteral("montant"))).value_or(0)) +
                        montants::centimes(lecteurNombre::champ(part, "montant"))) /
                     100);
    }
    ex.update(QStringLiteral("prestation_abonnes"), maj, QStringLiteral("id = ?"), {id});
    touchees << enTexte::champ(l.first(), "iu");
  }
}

// Undoes one payment in a single transaction: refuse if a later one exists, give the lines their
// due back, then retire the sale rows. Gives the numbers of the lines concerned, for the push in
// supprimer.
QStringList annulerPaiement(const Contexte& c, const Row& vente) {
  const QString iu = enTexte::champ(vente, "iu");
  QStringList touchees;
  const proprietaires::Portee portee(proprietaires::Proprietaire::abonnements);
  DatabaseService::instance().transaction([&](Executor& ex) {
    // Later means a higher id than the last sale row of this payment. The order matters: if A
    // lowered a line from 30 to 10 and B then settled the 10, undoing A first would add 20 to a
    // line that B still marks as paid.
    const Rows plusRecents = ex.rawQuery(
        QStringLiteral(
            "SELECT id FROM ventes WHERE idm = ? AND id_suc = ? AND nature = 'Service' AND status = '0' "
            "AND id_produit = ? AND devise = ? AND id > (SELECT MAX(id) FROM ventes WHERE idm = ? AND "
            "iu = ?) LIMIT 1"),
        {c.idm, c.idSuc, vente.value(QStringLiteral("id_produit")), vente.value(QStringLiteral("devise")),
         c.idm, iu});
    if (!plusRecents.isEmpty())
      throw ErreurMeruva(QStringLiteral("Supprimez d'abord le paiement le plus récent de cet abonné."));
    const Rows parts = ex.rawQuery(
        QStringLiteral("SELECT id_ligne, montant, solde FROM parts_paiements_abonnes WHERE idm = ? AND "
                       "iu_vente = ?"),
        {c.idm, iu});
    if (!parts.isEmpty()) {
      rendreParts(ex, parts, iu, touchees);
      // Removed along with the undo, so the same shares cannot be added to the lines twice.
      ex.execute(QStringLiteral("DELETE FROM parts_paiements_abonnes WHERE idm = ? AND iu_vente = ?"),
                 {c.idm, iu});
    }
    // Payments made before their shares were kept: the lines that still name them.
    for (const Row& l :
         parts.isEmpty() ? ex.rawQuery(QStringLiteral("SELECT id, iu, status_paie, montant, montant_reduit "
                                                      "FROM prestation_abonnes WHERE idm = ? "
                                                      "AND iu_vente = ?"),
                                       {c.idm, iu})
                         : Rows()) {
      touchees << enTexte::champ(l, "iu");
      // Without a share row, this column is the only trace of what the payment took from a line it
      // did not settle.
      const double reduit = lecteurNombre::champ(l, "montant_reduit");
      Row maj{{QStringLiteral("iu_vente"), QString()}, {QStringLiteral("etat"), QStringLiteral("no")}};
      if (enTexte::champ(l, "status_paie") == QLatin1String("paid")) {
        maj.insert(QStringLiteral("status_paie"), QStringLiteral("pending"));
        // Keeps the number instead of emptying it, as rendreParts does for a line the payment had
        // settled.
        maj.insert(QStringLiteral("iu_vente"), iu);
        maj.insert(QLatin1String(evenementRefuse::kColonne), QVariant());
      } else if (montants::centimes(reduit) > 0) {
        // Montant 10 with montant_reduit 20 becomes 30, and the reduction is then cleared so it
        // cannot be given back again.
        maj.insert(QStringLiteral("montant"), double(montants::centimes(lecteurNombre::champ(l, "montant")) +
                                                     montants::centimes(reduit)) /
                                                  100);
        maj.insert(QStringLiteral("montant_reduit"), 0);
      } else {
        // Neither paid nor lowered, such as a line already back to pending that still names this
        // payment: there is no amount to return.
        continue;
      }
      ex.update(QStringLiteral("prestation_abonnes"), maj, QStringLiteral("id = ?"),
                {l.value(QStringLiteral("id"))});
    }
    // The sale rows are kept but marked status '1', which takes them out of the payment list and
    // of the later-payment check, since both read status '0'.
    ecritureVente::retirerLignesDeCle(
        ex, iu, c.idm,
        {{QStringLiteral("status"), QStringLiteral("1")}, {QStringLiteral("etat"), QStringLiteral("no")}});
  });
  return touchees;
}

// A new line starts live (status '0'), unpaid and unsent. The same row serves the local insert and
// the server call, so both modes carry the same columns. The operation date is the caller's, while
// date_creation is the present moment.
Row lignePrestation(const Contexte& c, const Row& abonne, const QString& iu, const QString& date,
                    const QString& heure, const QString& devise, const QString& observation, double montant) {
  return {{QStringLiteral("iu"), iu},
          {QStringLiteral("iu_client"), abonne.value(QStringLiteral("iu"))},
          {QStringLiteral("nom_client"), abonne.value(QStringLiteral("nom"))},
          {QStringLiteral("date_operation"), date},
          {QStringLiteral("heure_operation"), heure},
          {QStringLiteral("montant"), montant},
          {QStringLiteral("devise"), devise},
          {QStringLiteral("observation"), observation},
          {QStringLiteral("email_user"), c.email},
          {QStringLiteral("nom_user"), c.nom},
          {QStringLiteral("idm"), c.idm},
          {QStringLiteral("id_suc"), c.idSuc},
          {QStringLiteral("status"), QStringLiteral("0")},
          {QStringLiteral("status_paie"), QStringLiteral("pending")},
          {QStringLiteral("status_sync"), QStringLiteral("no")},
          {QStringLiteral("etat"), QStringLiteral("no")},
          {QStringLiteral("date_creation"), horloge::maintenant().toString(formatsDate::kMomentStocke)}};
}

// Status '1' takes the line out of the lists and pending totals, which read status '0'; the row
// itself stays, and etat 'no' marks the change.
Row annulation() {
  return {{QStringLiteral("status"), QStringLiteral("1")}, {QStringLiteral("etat"), QStringLiteral("no")}};
}

// Carries the subscriber and the sums per currency as entered, not the split over lines that
// repartir worked out.
abonnes::PaiementAbonne demande(const Contexte& c, const Row& abonne,
                                const QList<QPair<QString, double>>& sommes, const QString& mode,
                                const QString& jour, const QString& heure) {
  abonnes::PaiementAbonne p;
  p.iuClient = enTexte::champ(abonne, "iu");
  p.nomClient = enTexte::champ(abonne, "nom");
  p.telClient = enTexte::champ(abonne, "telephone");
  p.dateOperation = jour;
  p.heure = heure;
  p.user = c.nom;
  p.idUser = c.email;
  p.modePaiement = mode;
  p.montants = sommes;
  return p;
}
}  // namespace

Contexte Contexte::lire() {
  const PreferencesStore& p = PreferencesStore::instance();
  Contexte c;
  c.idm = p.texte(QStringLiteral("idm"));
  c.idSuc = p.texte(QStringLiteral("idsuc"));
  c.nom = p.texte(QStringLiteral("nom"));
  c.email = p.texte(QStringLiteral("email"));
  c.devise = p.texte(QStringLiteral("devise"));
  // The preference has just replaced the field's default, so the fallback has to be applied again
  // when it is empty.
  if (c.devise.isEmpty()) c.devise = QStringLiteral("FC");
  // Any value other than "oui", or none, means the local database is used.
  c.enLigne = p.texte(QStringLiteral("internet_only"), QStringLiteral("non")) == QLatin1String("oui");
  return c;
}

// Whole or not is decided on the cents and not on the double.
QString _plain(double montant) {
  const qint64 c = montants::centimes(montant);
  return c % 100 == 0 ? QString::number(c / 100) : montants::formatFixe(montant, 2);
}

// Does not sort: the order given decides which line is paid first. Example: 25 over lines due 10,
// 10 and 20 settles the first two, then takes 5 from the third and leaves its newMontant at 15.
QList<Allocation> _allocate(const Rows& services, double montant) {
  QList<Allocation> r;
  qint64 reste = montants::centimes(montant);
  for (const Row& s : services) {
    // Lines after this point get no allocation, so the payment does not touch them in the
    // database.
    if (reste <= 0) break;
    const double du = lecteurNombre::champ(s, "montant");
    const qint64 centimesDus = montants::centimes(du);
    Allocation a;
    a.p = s;
    // An exact match counts as settled, so a part payment leaves at least one cent due.
    if (centimesDus <= reste) {
      a.paid = double(centimesDus) / 100;
      a.full = true;
      reste -= centimesDus;
    } else {
      a.paid = double(reste) / 100;
      a.newMontant = double(centimesDus - reste) / 100;
      // Ends the loop on its next turn: one call lowers at most one line.
      reste = 0;
    }
    r << a;
  }
  return r;
}

// Grouping and totals both go through here, so a line without a currency lands with the firm's own
// in each.
QString deviseDe(const Row& service, const Contexte& c) {
  const QString d = enTexte::champ(service, "devise");
  return d.isEmpty() ? c.devise : d;
}

// The firm's currency is only tried when the subscriber has none: a subscriber currency outside
// kDevises gives USD, even if the firm's is in the list.
QString deviseParDefaut(const Row& abonne, const Contexte& c) {
  QString d = enTexte::champ(abonne, "devise");
  if (d.isEmpty()) d = abonnes::kDevises.contains(c.devise) ? c.devise : QStringLiteral("USD");
  return abonnes::kDevises.contains(d) ? d : QStringLiteral("USD");
}

// The parameters are taken by value because the coroutine can suspend, and a reference might then
// outlive the caller's object.
QCoro::Task<QString> ajouterPrestation(Contexte c, Row abonne, QString date, QString devise,
                                       QString observation, double montant) {
  // Drawn here in both modes, so the number given back is the one stored or sent.
  const QString iu = AbonnesService::nouvelIu();
  const QString heure = horloge::maintenant().toString(formatsDate::kHeure);
  const Row ligne = lignePrestation(c, abonne, iu, date, heure, devise, observation.trimmed(), montant);
  if (c.enLigne) {
    co_await AbonnesService::instance().addPrestation(contexteAbonnes(c), ligne);
    co_return iu;
  }
  Executor* db = co_await DatabaseService::instance().database();
  const proprietaires::Portee portee(proprietaires::Proprietaire::abonnements);
  db->insert(QStringLiteral("prestation_abonnes"), ligne, Conflit::Replace);
  // Not awaited: the line is already stored, and the caller gets its number without waiting for
  // the push.
  AbonnesService::instance().lancerSyncPrestations(QStringList{iu}, c.idSuc, c.idm);
  co_return iu;
}

QCoro::Task<> annulerPrestation(Contexte c, Row ligne) {
  // Judges the row as the caller drew it. Online this is the only check made here; locally the
  // table is read again below.
  if (enTexte::champ(ligne, "status_paie") == QLatin1String("paid"))
    throw ErreurMeruva(
        QStringLiteral("Prestation déjà payée : supprimez d'abord le paiement correspondant."));
  const QString iu = enTexte::champ(ligne, "iu");
  if (c.enLigne) {
    co_await AbonnesService::instance().cancelPrestation(contexteAbonnes(c), enTexte::champ(ligne, "id"), iu);
    co_return;
  }
  Executor* db = co_await DatabaseService::instance().database();
  // Read again: a payment may have settled it since the history was drawn.
  const Rows actuelle =
      db->rawQuery(QStringLiteral("SELECT status_paie FROM prestation_abonnes WHERE id = ?"),
                   QVariantList() << ligne.value(QStringLiteral("id")));
  if (!actuelle.isEmpty() && enTexte::champ(actuelle.first(), "status_paie") == QLatin1String("paid"))
    throw ErreurMeruva(
        QStringLiteral("Prestation déjà payée : supprimez d'abord le paiement correspondant."));
  // Opened after the last co_await, so the scope is not held while the coroutine is suspended.
  const proprietaires::Portee portee(proprietaires::Proprietaire::abonnements);
  db->update(QStringLiteral("prestation_abonnes"), annulation(), QStringLiteral("id = ?"),
             QVariantList() << ligne.value(QStringLiteral("id")));
  AbonnesService::instance().lancerSyncPrestations(QStringList{iu}, c.idSuc, c.idm);
}

QCoro::Task<Rows> prestations(Contexte c, QString iuClient, bool enAttenteSeules) {
  try {
    if (c.enLigne) {
      const QJsonArray a =
          co_await AbonnesService::instance().getPrestations(contexteAbonnes(c), iuClient, enAttenteSeules);
      co_return lignesJson(a);
    }
    Executor* db = co_await DatabaseService::instance().database();
    const QString sql =
        QStringLiteral(
            "SELECT * FROM prestation_abonnes WHERE idm = ? AND id_suc = ? AND iu_client = ? AND "
            "status = '0'") +
        (enAttenteSeules ? QStringLiteral(" AND status_paie = 'pending'") : QString()) +
        QStringLiteral(" ORDER BY id DESC");
    co_return db->rawQuery(sql, QVariantList() << c.idm << c.idSuc << iuClient);
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Prestations : ") + texteErreur(e);
  }
  // Reached only after a caught failure, which the caller cannot tell from a subscriber without
  // lines; the log is the only difference.
  co_return Rows();
}

QCoro::Task<QList<Total>> totauxEnAttente(Contexte c) {
  Rows lignes;
  if (c.enLigne) {
    lignes = lignesJson(co_await AbonnesService::instance().getPendingTotals(contexteAbonnes(c)));
  } else {
    Executor* db = co_await DatabaseService::instance().database();
    lignes = db->rawQuery(
        QStringLiteral(
            "SELECT iu_client, devise, SUM(montant) AS total FROM prestation_abonnes WHERE idm = ? AND "
            "id_suc = ? AND status_paie = 'pending' AND status = '0' GROUP BY iu_client, devise"),
        QVariantList() << c.idm << c.idSuc);
  }
  QList<Total> totaux;
  // Looked up by key: a branch has thousands of (subscriber, currency) pairs.
  QHash<QPair<QString, QString>, qsizetype> rangs;
  for (const Row& l : lignes) {
    // SQL groups an empty currency apart from the firm's own. With FC as the firm's, rows of 500
    // without a currency and 1500 FC for one subscriber get the same key and end as a single total
    // of 2000 FC.
    const QPair<QString, QString> cle(enTexte::champ(l, "iu_client"), deviseDe(l, c));
    const qint64 n = montants::centimes(lecteurNombre::champ(l, "total"));
    const auto it = rangs.constFind(cle);
    // The hash holds positions in the list and not pointers, since appending can move the
    // elements.
    if (it != rangs.constEnd()) {
      totaux[*it].centimes += n;
    } else {
      // The size is read before the append, so it is the position the new total is about to take.
      rangs.insert(cle, totaux.size());
      totaux << Total{cle.first, cle.second, n};
    }
  }
  co_return totaux;
}

QString texteTotal(const QList<Total>& totaux, const QString& iuClient) {
  QStringList parts;
  for (const Total& t : totaux)
    if (t.iuClient == iuClient) parts << montants::formatMontant(double(t.centimes) / 100, t.devise);
  // "0.00" without a currency means the subscriber has no entry at all; an entry of zero cents is
  // still shown in its currency.
  return parts.isEmpty() ? QStringLiteral("0.00") : parts.join(QStringLiteral(" • "));
}

// Splits the sums, then either sends the request online or claims the lines, writes locally and
// starts the push. The claim comes before the write, so that a refusal stops the payment while
// nothing is stored yet.
QCoro::Task<Rows> payer(Contexte c, Row abonne, Rows services, QList<QPair<QString, double>> sommes,
                        QString modePaiement) {
  if (services.isEmpty()) co_return Rows();
  // One moment is taken for the whole payment, so the receipt, the request and the sale rows agree
  // even across midnight.
  const QDateTime maintenant = horloge::maintenant();
  const QString jour = maintenant.toString(formatsDate::kJourStocke);
  const QString heure = maintenant.toString(formatsDate::kHeure);
  QList<Part> parts = repartir(c, services, sommes);
  // Each currency its own number: deleting one never cancels the other.
  for (Part& p : parts) p.facture = AbonnesService::nouvelIu();
  // Built before the two modes part, since both return it; online the receipt therefore shows the
  // split computed here.
  const Rows lignes = lignesRecu(parts, c, jour, heure);
  if (c.enLigne) {
    co_await AbonnesService::instance().payAbonne(contexteAbonnes(c),
                                                  demande(c, abonne, sommes, modePaiement, jour, heure));
    co_return lignes;
  }
  // Another device may be collecting the same lines: each is paid by one payment of the firm.
  QList<uneFois::Demande> prises;
  for (const Part& p : parts) {
    uneFois::Demande d{
        uneFois::kPaiementPrestation, {}, p.facture, {}, double(p.centimesPayes) / 100, p.devise,
        enTexte::champ(abonne, "nom")};
    for (const Allocation& a : p.allocations)
      if (a.full) d.choses << enTexte::champ(a.p, "iu");
    // Only lines paid in full are claimed. A part that merely lowers a line has nothing to claim,
    // as that line stays open to further payments.
    if (!d.choses.isEmpty()) prises << d;
  }
  // The value kept when no line is settled and so no claim is asked for.
  uneFois::Issue issue = uneFois::Issue::SansReponse;
  if (!prises.isEmpty()) issue = co_await uneFois::prendreTout(prises);
  // Has to exist before the database wait and the write: if either throws, it is destroyed without
  // fait() having been called.
  uneFois::RenduSiEchec rendu(issue, prises);
  // The write below is synchronous and goes straight to the instance, so the database is awaited
  // first.
  co_await DatabaseService::instance().database();
  const QStringList touchees = paiementsAbonnes::ecrirePaiement(parts, c, abonne, modePaiement, maintenant);
  // Comes only after the transaction has returned, so a failed write is never reported as done.
  rendu.fait();
  AbonnesService::instance().lancerSyncPrestations(touchees, c.idSuc, c.idm);
  co_return lignes;
}

QCoro::Task<> supprimer(Contexte c, Row vente) {
  const QString iu = enTexte::champ(vente, "iu");
  // Shares, lines and sale rows are all looked up by this number, so it is required before either
  // mode starts.
  if (iu.isEmpty()) throw ErreurMeruva(QStringLiteral("Paiement sans numéro : suppression impossible."));
  if (c.enLigne) {
    co_await AbonnesService::instance().deletePaiement(contexteAbonnes(c), iu);
    co_return;
  }
  co_await DatabaseService::instance().database();
  // Throws when a later payment exists, in which case no push is started.
  const QStringList touchees = annulerPaiement(c, vente);
  AbonnesService::instance().lancerSyncPrestations(touchees, c.idSuc, c.idm);
}

QCoro::Task<Rows> paiements(Contexte c, QString iuClient, QString debut, QString fin) {
  try {
    if (c.enLigne)
      co_return lignesJson(
          co_await AbonnesService::instance().getPaiements(contexteAbonnes(c), iuClient, debut, fin));
    Executor* db = co_await DatabaseService::instance().database();
    // BETWEEN includes both ends, so debut and fin are themselves part of the period.
    QString sql = QStringLiteral(
        "SELECT * FROM ventes WHERE idm = ? AND id_suc = ? AND nature = 'Service' AND status = '0' AND "
        "date_operation BETWEEN ? AND ?");
    QVariantList args = QVariantList() << c.idm << c.idSuc << debut << fin;
    // An empty subscriber number means the whole branch.
    if (!iuClient.isEmpty()) {
      sql += QStringLiteral(" AND id_produit = ?");
      args << iuClient;
    }
    // The id settles the order among payments of the same day.
    co_return db->rawQuery(sql + QStringLiteral(" ORDER BY date_operation DESC, id DESC"), args);
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Paiements des abonnés : ") + texteErreur(e);
  }
  co_return Rows();
}
}  // namespace paiementsAbonnes
