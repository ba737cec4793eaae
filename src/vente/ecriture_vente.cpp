/*
 * Turns a finished sale into database rows and later amends those rows. The rules in Regles select
 * variants of a common set of column builders; rangee or a plain loop turns their ordered columns
 * into a Row, and the writers insert it through the sale's Executor. A line's life is its status:
 * 3 in the basket, 0 sold, 5 on credit, 6 waiting to be invoiced, 1 withdrawn. chercherClient must
 * run before tenirCompteClient, which needs its answer to pick the record, and ecrireConsultation
 * empties the basket before it files its own line. The database writers declare the sale as owner
 * through a Portee first.
 */
#include "vente/ecriture_vente.h"

#include <QDebug>
#include <stdexcept>

#include "core/bordereau.h"
#include "core/conversion_devise.h"
#include "core/database_service.h"
#include "core/en_texte.h"
#include "core/evenement_refuse.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/iu_util.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/preference.h"
#include "core/preferences_store.h"
#include "core/proprietaires.h"
#include "core/transmission_recu.h"
#include "stock/stock_service.h"

namespace finalisations {

// An empty entry is accepted and read as zero through videVautZero; the field's name goes along
// with the text to the number reader.
double montantSaisi(const QString& texte, const QString& champ) {
  lecteurNombre::ReglesMontant regles;
  regles.videVautZero = true;
  return lecteurNombre::exigerMontant(texte, champ, regles);
}

// Builds a fresh hand-over for the receipt and replaces the previous one, so a field that must
// survive from the earlier record has to be copied over by hand.
void remettreRecu(const QString& facture, const QString& client, const QString& telephone,
                  const QString& modePaiement, const QString& iup) {
  TransmissionRecu h;
  // The table and its server were handed over by the table screen that opened the sale; the
  // finalisation has nothing to say about them.
  const TransmissionRecu avant = TransmissionRecu::lire();
  // These two come from the record read just above. The read has to precede ecrire, since the new
  // record would otherwise take its place and the table would be lost to the receipt.
  h.serveur = avant.serveur;
  h.tab = avant.tab;
  h.facture = facture;
  h.client = client;
  h.telClient = telephone;
  h.modepai = modePaiement;
  h.iup = iup;
  h.pointFacture = QStringLiteral("0");
  h.soldePointsRestant = QStringLiteral("0");
  h.ecrire();
}

}  // namespace finalisations

PreferencesVente PreferencesVente::depuisStore() {
  const auto& s = PreferencesStore::instance();
  PreferencesVente p;
  // The cast to the base type assigns only the session part of p. The sale's own fields are filled
  // one by one afterwards.
  static_cast<PreferencesSession&>(p) = PreferencesSession::lire();
  p.email = s.texte(QStringLiteral("email"));
  p.secteur = s.texte(QStringLiteral("secteur"));
  p.clientsPre = s.texte(QStringLiteral("clients_pre"));
  p.tableIu = s.texte(QStringLiteral("iu"));
  p.taux = tauxChange::preference();
  return p;
}

namespace ecritureVente {
namespace {

// Stands in for a missing seller, so that the columns carry the text "no" rather than an empty
// string.
QString ouNo(const QString& v) { return v.isEmpty() ? QStringLiteral("no") : v; }

// The name is decoded as Latin-1, so column names passed here must stay plain ASCII literals.
QPair<QString, QVariant> colonne(const char* nom, const QVariant& v) {
  return qMakePair(QString::fromLatin1(nom), v);
}

// The client's records of `colonne` = `valeur`, as the rules read the register.
struct RegistreClients {
  // A WHERE condition with its placeholders. The args list holds one value per question mark, in
  // the same order, and the two must be changed together.
  QString ou;
  QVariantList args;
};

// Builds the condition that selects a client's records. For the client column with
// clientParNomEtTelephone and clientDeLaSuccursale both set, it gives "client = ? AND tel = ? AND
// idm = ? AND id_suc = ? AND status = 0" with the name, telephone, firm and branch as its four
// values. The column name is pasted into the SQL, so it must be a literal from the code.
RegistreClients registre(const Vente& v, const char* colonne, const QString& valeur) {
  QString egal = QLatin1String(colonne) + QStringLiteral(" = ?");
  QVariantList args{valeur};
  // The telephone narrows a search by name only; a search by tel already has it as its value.
  if (v.regles->clientParNomEtTelephone && qstrcmp(colonne, "client") == 0) {
    egal += QStringLiteral(" AND tel = ?");
    args << v.s.telephone;
  }
  // The branch rule is tested first and wins when the firm rule is set too.
  if (v.regles->clientDeLaSuccursale)
    return {egal + QStringLiteral(" AND idm = ? AND id_suc = ? AND status = 0"),
            args << v.p.idm << v.p.idSuc};
  // The firm-wide register alone has no status condition, so a withdrawn record still counts as
  // the client's.
  if (v.regles->clientDeLaFirme) return {egal + QStringLiteral(" AND idm = ?"), args << v.p.idm};
  return {egal + QStringLiteral(" AND status = 0"), args};
}

// Counts through the same condition that tenirCompteClient later updates with, so a client found
// here is the one changed there. An empty result or an unreadable count gives 0.
int compterClients(const Vente& v, const char* colonne, const QString& valeur) {
  const RegistreClients r = registre(v, colonne, valeur);
  const Rows n = v.t.rawQuery(QStringLiteral("SELECT COUNT(*) AS n FROM clients WHERE ") + r.ou, r.args);
  return n.isEmpty() ? 0
                     : int(lecteurNombre::entierTronque(n.first().value(QStringLiteral("n"))).value_or(0));
}

// A day-book line as written: live, marked to send.
Row journalier(const ColonnesFinalisation& champs) {
  // rangee has already set etat to "no", and the status is added on top as text.
  Row l = rangee(champs);
  l.insert(QStringLiteral("status"), QStringLiteral("0"));
  return l;
}

}  // namespace

// The settings of the till. A setting not named here keeps the default of Reglages, so a new rule
// reaches the till with its default value until a line is added for it.
Regles Regles::caisse() {
  Reglages r;
  r.clientParTelephone = true;
  r.soldeArrondi = false;
  r.inconnu = kInconnu;
  r.consommerProduitsSeulement = true;
  // With this off, consommerPanier keys its stock movements by the moment of the sale instead of
  // the invoice, and fills a shorter set of columns.
  r.consommationParFacture = false;
  r.vendeurOuNo = true;
  r.consultationCleePatient = false;
  r.heureAuMoment = false;
  r.patientSejourBlanc = false;
  r.remplacer = false;
  r.remiseSuitLeCredit = true;
  r.remiseEnEspeces = true;
  r.journalierDuVendeur = false;
  return Regles(r);
}

// The checkout runs on the defaults of Reglages as they stand. Changing a default therefore
// changes the checkout, and also ecrireVersement, which borrows these rules.
Regles Regles::finalisation() { return Regles(Reglages{}); }

// Common insert of the sale's rows. The row goes through filtrerColonnes for the target table
// first, and the remplacer rule decides whether a conflict replaces the stored row. It opens no
// ownership scope of its own, so the caller must hold one, as the writers below do.
void Vente::inserer(const QString& table, const Row& valeurs) const {
  t.insert(table, DatabaseService::filtrerColonnes(t, table, valeurs),
           regles->remplacer ? Conflit::Replace : Conflit::Aucun);
}

// Gives an amount of the sale in the currency of the client's debt. Without a client currency the
// amount stays in the sale's own.
double Vente::dette(double x) const {
  const double y = deviseClient ? convertirVersDeviseTotal(m.devise, *deviseClient, x, p.taux) : x;
  // Rounding comes after the conversion, so the stored figure is the rounded one and not a product
  // of a rounded amount.
  return regles->soldeArrondi ? ::montants::arrondi(y) : y;
}

// Turns ordered columns into a row. A name given twice keeps its last value.
Row rangee(const ColonnesFinalisation& champs) {
  Row r;
  for (const auto& [nom, valeur] : champs) r.insert(nom, valeur);
  // Set last, so it wins over an etat the columns might carry: a row built here is marked to send.
  r.insert(QStringLiteral("etat"), QStringLiteral("no"));
  return r;
}

// Describes the discount as a line of its own with no quantity and no price. The amount stands in
// the remise column alone, so totals of tot_pv are not moved by it.
ColonnesFinalisation ligneRemise(const Regles& regles, const MontantsVente& m, const SaisieVente& s,
                                 const PreferencesVente& p, const QString& facture, const QDateTime& quand,
                                 const QString& cle) {
  const auto c = colonne;
  const bool especes = regles->remiseEnEspeces;
  // The status becomes 5 only if the rule lets the discount follow the credit and the sale is on
  // credit; otherwise it is 0. With remiseEnEspeces the line is filed as Cash with the telephone;
  // without it, it takes the sale's payment mode and an empty telephone. With remiseCleeAPart a
  // sale key K1 gives the iu REM_K1, which keeps the discount apart from lines that carry K1
  // itself.
  ColonnesFinalisation l{c("produit", QStringLiteral("Remise")),
                         c("id_produit", QStringLiteral("R88SIR1")),
                         c("qte", 0),
                         c("pa", 0.0),
                         c("pv", 0.0),
                         c("mois", quand.toString(formatsDate::kMois)),
                         c("annee", quand.toString(formatsDate::kAnnee)),
                         c("id_categorie", QStringLiteral("IDC9040")),
                         c("facture", facture),
                         c("client", s.client),
                         c("date_operation", quand.date().toString(formatsDate::kJourStocke)),
                         c("remise", m.remise),
                         c("tva", 0),
                         c("tot_pa", 0),
                         c("tot_pv", 0),
                         c("user", p.nom),
                         c("id_user", p.email),
                         c("status", regles->remiseSuitLeCredit && m.credit ? 5 : 0),
                         c("idm", p.idm),
                         c("id_suc", p.idSuc),
                         c("mode_paiement", especes ? QStringLiteral("Cash") : s.modePaiement),
                         c("tel_client", especes ? s.telephone : QString()),
                         c("operation", QStringLiteral("Sortie")),
                         c("devise", m.devise),
                         c("iu", regles->remiseCleeAPart ? QStringLiteral("REM_") + cle : cle),
                         c("heure", quand.toString(formatsDate::kHeure)),
                         c("barcode", QStringLiteral("BC9030SQ")),
                         c("nature", QStringLiteral("Remise"))};
  // The table comes from the preferences, as in libererTable, and not from the articles served.
  if (regles->remiseDeLaTable) l << c("tableid", p.tableIu);
  // Only a discount that is a reward names it: every other line is sent as it always was.
  if (!s.recompense.isEmpty()) l << c("recompense", s.recompense) << c("iu_recompense", s.iuRecompense);
  return l;
}

// Price times quantity before any discount: a price of "1500" and a quantity of 3 give 4500. A
// price that cannot be read counts as 0.
double Article::brut() const { return lecteurNombre::valeur(prix).value_or(0) * qte; }

namespace {
// The line of an article served, before the rules below.
ColonnesFinalisation ligneDeBase(const MontantsVente& m, const SaisieVente& s, const PreferencesVente& p,
                                 const QString& facture, const QDateTime& quand, const Article& a) {
  const auto c = colonne;
  // As the basket's lines: the total before the discount, the discount counted once beside it.
  const double brut = a.brut();
  // The discount is capped at the line's gross total, so the net never falls below zero: a
  // discount of 50 on a gross of 30 is written as 30. The comparison is made in cents so that
  // floating-point residue does not decide it.
  const double remise = ::montants::centimes(m.remise) > ::montants::centimes(brut) ? brut : m.remise;
  // Starting values that ligneVendue then overrides. The barcode defaults to the article's iu, the
  // line's iu to the invoice, and the purchase columns repeat the selling figures until a rule
  // says otherwise.
  return {c("id_produit", a.iu),
          c("barcode", a.iu),
          c("produit", a.produit),
          c("id_categorie", a.categorie),
          c("pa", a.prix),
          c("pv", a.prix),
          c("qte", a.qte),
          c("remise", remise),
          c("tva", 0),
          c("tot_pv", brut),
          c("tot_pa", brut),
          c("facture", facture),
          c("iu", facture),
          c("client", s.client),
          c("tel_client", s.telephone),
          c("serveur", a.serveur),
          c("tableid", a.serveurIu),
          c("mode_paiement", s.modePaiement),
          c("devise", m.devise),
          c("date_operation", quand.toString(formatsDate::kJourStocke)),
          c("mois", quand.toString(formatsDate::kMois)),
          c("annee", quand.toString(formatsDate::kAnnee)),
          c("user", p.nom),
          c("id_user", p.email),
          c("idm", p.idm),
          c("id_suc", p.idSuc),
          c("status", QStringLiteral("0")),
          c("nature", a.nature),
          c("unite_vente", a.unite),
          c("operation", QStringLiteral("Sortie"))};
}

// Sets a column of the line, or adds it.
void poser(ColonnesFinalisation& l, const char* nom, const QVariant& v) {
  // Looks for the name and changes the value in place, which keeps the column's position and
  // avoids listing the same name twice.
  for (auto& [n, x] : l)
    if (n == QLatin1String(nom)) {
      x = v;
      return;
    }
  l << colonne(nom, v);
}

void retirer(ColonnesFinalisation& l, std::initializer_list<const char*> noms) {
  // Names that are not in the line are simply not found, so a caller may list columns an earlier
  // rule has already taken out.
  l.removeIf([&](const auto& col) {
    return std::any_of(noms.begin(), noms.end(),
                       [&](const char* n) { return col.first == QLatin1String(n); });
  });
}
}  // namespace

// Builds the full line of an article in layers: base values, the article's own overrides, the
// rules, then the extra columns. The order matters, since each step works on what the previous
// ones left.
ColonnesFinalisation ligneVendue(const Regles& regles, const MontantsVente& m, const SaisieVente& s,
                                 const PreferencesVente& p, const QString& facture, const QString& cle,
                                 const QDateTime& quand, const Article& a) {
  ColonnesFinalisation l = ligneDeBase(m, s, p, facture, quand, a);
  if (a.barcode) poser(l, "barcode", *a.barcode);
  if (a.jour) poser(l, "date_operation", *a.jour);
  // Without this rule iu still holds the invoice. Code that later looks the line up by the sale's
  // key, as LigneDirecte::ecrire does, depends on it.
  if (regles->ligneCleeParLaVente) poser(l, "iu", cle);
  // Status 6 is the one encaisserLignesAFacturer looks for when the client finally pays.
  if (regles->ligneAFacturer) poser(l, "status", QStringLiteral("6"));
  if (regles->ligneALHeure) poser(l, "heure", quand.toString(formatsDate::kHeure));
  // Comes after the rule so that an hour given by the article wins over the hour of the sale; it
  // also adds the column when the rule is off.
  if (a.heure) poser(l, "heure", *a.heure);
  if (regles->ligneSansAchat) {
    poser(l, "pa", 0);
    poser(l, "tot_pa", 0);
  }
  // Takes the barcode out even if the article supplied one of its own.
  if (regles->ligneSansArticle) {
    retirer(l, {"barcode", "id_categorie", "serveur", "tableid"});
    poser(l, "qte_vente", 0);
  }
  if (regles->ligneSansMois) retirer(l, {"mois", "annee"});
  // Writes explicit nulls rather than dropping the columns. If ligneSansArticle has removed them
  // just above, this puts them back as nulls.
  if (regles->ligneSansServeur) {
    poser(l, "serveur", QVariant());
    poser(l, "tableid", QVariant());
  }
  if (regles->ligneSansTelephone) poser(l, "tel_client", QVariant());
  // Has to follow the rules that write nulls. A null reads as empty text, so the columns blanked
  // by ligneSansServeur or ligneSansTelephone are dropped here together with those that were empty
  // from the start.
  if (regles->ligneSansInconnus) {
    static const QStringList inconnus{QStringLiteral("barcode"), QStringLiteral("id_categorie"),
                                      QStringLiteral("tel_client"), QStringLiteral("serveur"),
                                      QStringLiteral("tableid")};
    l.removeIf([&](const auto& c) { return inconnus.contains(c.first) && c.second.toString().isEmpty(); });
  }
  // The slip number is cleaned first and its column appears only if something remains.
  if (const QString n = Bordereau::propre(s.bordereau); !n.isEmpty()) poser(l, "num_bordereau", n);
  // The check is made against the line as it now stands: a column that a rule has removed may be
  // supplied here, while one still present stops the sale line with an exception before it reaches
  // the database.
  for (auto it = a.propres.begin(); it != a.propres.end(); ++it) {
    // A column of the writer's own given again would be a second writer of it.
    if (std::any_of(l.begin(), l.end(), [&](const auto& c) { return c.first == it.key(); }))
      throw std::invalid_argument("colonne propre déjà écrite : " + it.key().toStdString());
    l << qMakePair(it.key(), it.value());
  }
  return l;
}

// Describes a payment. The amount is what was received, not the total of the sale, so a partly
// paid sale enters the day book for its paid part only.
ColonnesFinalisation ligneJournalier(const Regles& regles, const MontantsVente& m, const SaisieVente& s,
                                     const PreferencesVente& p, const QString& jour, const QString& facture,
                                     const QString& cle) {
  const auto c = colonne;
  ColonnesFinalisation l{
      c("client", s.client), c("date_operation", jour), c("montant", m.recu), c("facture", facture),
      c("iu", cle),          c("idm", p.idm),           c("devise", m.devise)};
  // The seller and the payment mode are added only under this rule; other payments leave those
  // columns out altogether.
  if (regles->journalierDuVendeur)
    l << c("iduser", p.email) << c("user", p.nom) << c("mode_paiement", s.modePaiement);
  l << c("id_suc", p.idSuc);
  return l;
}

void ecrireRemise(const Vente& v) {
  // A named local, so the ownership scope stays open until the function returns and covers the
  // insert. An unnamed temporary would end on this very line. The same holds for the other
  // writers.
  const proprietaires::Portee portee(proprietaires::Proprietaire::vente);
  Row remise = rangee(ligneRemise(v.regles, v.m, v.s, v.p, v.facture, v.quand, v.cleVente));
  // The event column takes the bare sale key even when iu has the REM_ prefix. cloreLignes writes
  // the same value on the sold lines, which ties the discount to them.
  remise.insert(QLatin1String(evenementRefuse::kColonne), v.cleVente);
  v.inserer(QStringLiteral("ventes"), remise);
}

// Writes one article directly as a sold line, without passing through the basket. The row returned
// is the one handed to the insert, before its columns are filtered for the table.
Row ecrireLigneVendue(const Vente& v, const Article& a) {
  const proprietaires::Portee portee(proprietaires::Proprietaire::vente);
  Row l;
  // This loop replaces rangee, so etat is present only if the article's own columns or a rule
  // bring it.
  for (const auto& [nom, valeur] : ligneVendue(v.regles, v.m, v.s, v.p, v.facture, v.cleVente, v.quand, a))
    l.insert(nom, valeur);
  // The rules run in list order on the finished row and may change any column, including those
  // ligneVendue has set. A later rule sees the changes of the earlier ones.
  for (const RegleLigne& r : v.regles->ligne) r(l, v);
  v.inserer(QStringLiteral("ventes"), l);
  return l;
}

void LigneDirecte::vendeur(const QString& nom, const QString& email, const QString& idm,
                           const QString& idSuc) {
  preferences.nom = nom;
  preferences.email = email;
  preferences.idm = idm;
  preferences.idSuc = idSuc;
}

void LigneDirecte::payee(const QString& devise, double montant) {
  montants.devise = devise;
  // The four sums are made equal because the line is paid in full. The discount, the remainder and
  // the credit flag are not touched and keep what the object already holds.
  montants.total = montants.net = montants.saisi = montants.recu = montant;
}

// Shows the columns without writing them. The row rules and the event, which ecrire applies, are
// not part of the result.
Row LigneDirecte::colonnes() const {
  Row l;
  for (const auto& [nom, valeur] :
       ligneVendue(regles, montants, saisie, preferences, facture, cle, quand, article))
    l.insert(nom, valeur);
  return l;
}

// Writes the line through the common writer by assembling a Vente from the object's fields. The
// patient and consultation keys stay empty, since an article line reads neither.
Row LigneDirecte::ecrire(Executor& t) const {
  Row r = ecrireLigneVendue({.t = t,
                             .p = preferences,
                             .s = saisie,
                             .m = montants,
                             .regles = regles,
                             .quand = quand,
                             .facture = facture,
                             .cleVente = cle,
                             .idPatient = {},
                             .idConsultation = {}},
                            article);
  // The event is set by a second statement that finds the line by its key and firm. It relies on
  // iu holding cle, and it marks every line of the firm filed under that key.
  if (!evenement.isEmpty()) {
    const proprietaires::Portee portee(proprietaires::Proprietaire::vente);
    t.rawUpdate(QStringLiteral("UPDATE ventes SET %1 = ? WHERE iu = ? AND idm = ?")
                    .arg(QLatin1String(evenementRefuse::kColonne)),
                {evenement, cle, preferences.idm});
    // Keeps the returned row in step with what the update has just stored.
    r.insert(QLatin1String(evenementRefuse::kColonne), evenement);
  }
  return r;
}

// Files the sale's payment in the day book.
void ecrireJournalier(const Vente& v) {
  const proprietaires::Portee portee(proprietaires::Proprietaire::vente);
  // One payment per sale can share the sale's key. Where several may follow, the key is made from
  // the moment: milliseconds 5000 give JR5000000 followed by the text of queueIu.
  const QString cle =
      v.regles->journalierCleeParMoment
          ? QStringLiteral("JR") + QString::number(v.quand.toMSecsSinceEpoch() * 1000) + queueIu()
          : v.cleVente;
  v.inserer(QStringLiteral("journaliers"),
            journalier(ligneJournalier(v.regles, v.m, v.s, v.p, v.jour(), v.facture, cle)));
}

// Files a payment with no Vente at hand, so the caller supplies the key, the day and the conflict
// behaviour that the sale would otherwise give. The columns follow the checkout's rules whoever
// calls.
void ecrireVersement(Executor& t, const PreferencesVente& p, const SaisieVente& s, const MontantsVente& m,
                     const QString& jour, const QString& facture, const QString& cle, Conflit conflit,
                     const QVariant& evenement) {
  const proprietaires::Portee portee(proprietaires::Proprietaire::vente);
  const QString table = QStringLiteral("journaliers");
  Row l = journalier(ligneJournalier(Regles::finalisation(), m, s, p, jour, facture, cle));
  // An invalid QVariant means no event, and the column is then left out of the insert rather than
  // written as null.
  if (evenement.isValid()) l.insert(QLatin1String(evenementRefuse::kColonne), evenement);
  t.insert(table, DatabaseService::filtrerColonnes(t, table, l), conflit);
}

// Turns basket lines into sold ones by moving their status from 3 to 5 on credit or to 0
// otherwise. A second call with the same value finds nothing, because the lines no longer have
// status 3.
void cloreLignes(const Vente& v, const QString& colonne, const QString& valeur, bool credit, bool paiement) {
  const proprietaires::Portee portee(proprietaires::Proprietaire::vente);
  // The sale's key marks its lines as one event, refused together; the setting they were sold under
  // tells the firm whether they had to fit in the stock.
  QString sql = QStringLiteral("UPDATE ventes SET status = ?, client = ?, facture = ?, etat = 'no', %1 = ?")
                    .arg(QLatin1String(evenementRefuse::kColonne));
  // Values are appended in the order their placeholders enter the SQL. A cash sale with payment
  // binds 0, client, invoice, key, mode, telephone, hour, then firm, branch, 3 and the value
  // sought. A new SET column must add its value before the WHERE values do.
  QVariantList args{credit ? 5 : 0, v.s.client, v.facture, v.cleVente};
  if (preference::estOui(QStringLiteral("vente_stock_insuffisant")))
    sql += QStringLiteral(", vente_stock_insuffisant = 'oui'");
  if (paiement) {
    sql += QStringLiteral(", mode_paiement = ?, tel_client = ?");
    args << v.s.modePaiement << v.s.telephone;
  }
  // A line sold on credit keeps the hour it already had unless the rule asks for the hour of the
  // sale.
  if (!credit || v.regles->heureSurCredit) {
    sql += QStringLiteral(", heure = ?");
    args << v.heure();
  }
  // A column name cannot be bound as a value, so it passes through verifierIdentifiant before
  // being joined to the SQL.
  sql += QStringLiteral(" WHERE idm = ? AND id_suc = ? AND status = ? AND ") + verifierIdentifiant(colonne) +
         QStringLiteral(" = ?");
  args << v.p.idm << v.p.idSuc << 3 << valeur;
  v.t.rawUpdate(sql, args);
}

// Gives the table back by writing "no" in place of its server, within the firm and the branch.
void libererTable(const Vente& v) {
  const proprietaires::Portee portee(proprietaires::Proprietaire::vente);
  v.t.rawUpdate(QStringLiteral("UPDATE tbl SET serveur = ?, etat = 'no' WHERE idm=? AND id_suc=? AND iu = ?"),
                {QStringLiteral("no"), v.p.idm, v.p.idSuc, v.p.tableIu});
}

// Sums up a whole consultation in one line of quantity 1, whose unit price and total are both the
// amount cashed. The names of the consumed products are joined by commas into the product column,
// and the key serves as iu and barcode alike.
ColonnesFinalisation ligneConsultation(const Regles& regles, const MontantsVente& m, const SaisieVente& s,
                                       const PreferencesVente& p, const QStringList& produits,
                                       const QString& facture, const QDateTime& quand, const QString& heure,
                                       const QString& cle, const QString& idConsultation) {
  const auto c = colonne;
  // Only the till writes "no" for an unnamed seller; under the other setting the value passes
  // through unchanged.
  const auto vendeur = [&](const QString& v) { return regles->vendeurOuNo ? ouNo(v) : v; };
  return {c("produit", produits.join(QLatin1Char(','))),
          c("id_produit", idConsultation),
          c("qte", 1),
          c("pa", 0),
          c("remise", 0),
          c("tva", 0),
          c("tot_pa", 0),
          c("pv", m.encaisse()),
          c("tot_pv", m.encaisse()),
          c("mois", quand.toString(formatsDate::kMois)),
          c("annee", quand.toString(formatsDate::kAnnee)),
          c("id_categorie", QStringLiteral("CONSULTATION")),
          c("nature", QStringLiteral("CONSULTATION")),
          c("date_operation", quand.date().toString(formatsDate::kJourStocke)),
          c("user", vendeur(p.nom)),
          c("id_user", vendeur(p.email)),
          c("status", 0),
          c("idm", p.idm),
          c("id_suc", p.idSuc),
          c("mode_paiement", s.modePaiement),
          c("client", s.client),
          c("tel_client", s.telephone),
          c("facture", facture),
          c("heure", heure),
          c("operation", QStringLiteral("Sortie")),
          c("iu", cle),
          c("barcode", cle),
          c("devise", p.devise)};
}

// Builds the first record of a patient not yet registered. The totals start from this sale alone,
// whereas ecrireConsultation adds to them for a patient already known.
ColonnesFinalisation fichePatient(const Regles& regles, const MontantsVente& m, const SaisieVente& s,
                                  const PreferencesVente& p, const QString& idPatient,
                                  const QString& idConsultation) {
  const auto c = colonne;
  // Unknown details are stored as one space, not as empty text. patientInscrit trims the first
  // name before comparing, so this blank does not hinder a later search.
  const QString vide = QStringLiteral(" ");
  ColonnesFinalisation f{c("nom", s.client),
                         c("prenom", vide),
                         c("date_naissance", s.dateRetrait),
                         c("genre", vide),
                         c("idm", p.idm),
                         c("id_suc", p.idSuc),
                         c("adresse", s.adresse),
                         c("telephone", s.telephone),
                         c("email", vide),
                         c("groupe_sanguin", vide),
                         c("historique", s.detail),
                         c("total_facture", m.net),
                         c("total_paye", m.encaisse()),
                         c("total_paye_hospit", 0),
                         c("total_hospit", 0),
                         c("code_chambre", QStringLiteral("no")),
                         c("code_lit", QStringLiteral("no")),
                         c("nbre_jours", QStringLiteral("0")),
                         c("type", QStringLiteral("Ambulatoire"))};
  if (regles->patientSejourBlanc)
    f << c("date_debut", vide) << c("date_sortie", vide) << c("tutaire", vide) << c("tel_tutaire", vide);
  f << c("derniere_consultation", idConsultation) << c("iu_hospital", QStringLiteral("no"))
    << c("iu", idPatient) << c("status", 0);
  return f;
}

// Decides which column identifies the client. The name has priority, and the telephone is tried
// only if the rule allows it and the name found nobody. The answer must go to tenirCompteClient
// with the same sale, which rebuilds the condition from it.
Client chercherClient(const Vente& v) {
  if (compterClients(v, "client", v.s.client) > 0) return Client::ParNom;
  if (v.regles->clientParTelephone && compterClients(v, "tel", v.s.telephone) > 0)
    return Client::ParTelephone;
  return Client::Nouveau;
}

// Takes the basket's goods out of stock, empties the basket and returns the product names for the
// consultation line. The basket has to be read before the deletion, and the stock is recomputed
// last, once the movements are in and the basket lines are gone.
QStringList consommerPanier(const Vente& v) {
  const proprietaires::Portee portee(proprietaires::Proprietaire::vente);
  const QString ventesT = QStringLiteral("ventes");
  const auto& p = v.p;
  const bool parFacture = v.regles->consommationParFacture;
  const QString ou = QStringLiteral("idm = ? AND id_suc = ? AND status = ? AND facture = ?");
  // Lines still in the basket carry the preferences' id in their facture column; the real invoice
  // number is not there yet.
  const Rows panier = v.t.query(ventesT, {.where = ou, .whereArgs = {p.idm, p.idSuc, 3, p.id}});
  QStringList produits;
  QStringList barcodes;
  // The till files the movement under the moment, the checkout under its invoice.
  const QString cleBase = QStringLiteral("CONS_") +
                          (parFacture ? v.facture : QString::number(v.quand.toMSecsSinceEpoch())) +
                          QLatin1Char('_');
  const QString vendeur = v.regles->vendeurOuNo ? ouNo(p.nom) : p.nom;
  for (const Row& l : panier) {
    // Collected before the stock test below, so services and lines without a barcode are named on
    // the consultation too.
    produits << l.value(QStringLiteral("produit")).toString();
    const QString bc = StockService::bcStr(l.value(QStringLiteral("barcode")));
    const double qte = lecteurNombre::champ(l, "qte");
    const QString nature = l.value(QStringLiteral("nature")).toString();
    // The two settings differ on a line whose nature is empty or unfamiliar: the till ignores it,
    // while the other setting takes it out of stock since it is not a Service.
    const bool stocke = v.regles->consommerProduitsSeulement ? nature == QLatin1String("Produit")
                                                             : nature != QLatin1String("Service");
    if (!stocke || bc.isEmpty() || qte <= 0) continue;
    // Called before the movement is inserted, so that the opening balance is dealt with ahead of
    // this outgoing quantity.
    StockService::ensureReportInitial(v.t, bc, p.idSuc, p.idm);
    // Invoice F12 and barcode 889 give CONS_F12_889. The key is used both as the movement's number
    // and as its iu.
    const QString cle = cleBase + bc;
    // A missing text reads empty where the movement is filed by invoice; the till copies it as it is.
    const auto texte = [&](const char* c) {
      return parFacture ? QVariant(enTexte::champ(l, c)) : l.value(QLatin1String(c));
    };
    Row mouvement{{"produit", texte("produit")},
                  {"pa", lecteurNombre::champ(l, "pa")},
                  {"pv", lecteurNombre::champ(l, "pv")},
                  {"qte", qte},
                  {"status", "0"},
                  {"barcode", bc},
                  {"date_operation", v.jour()},
                  {"num", cle},
                  {"iu", cle},
                  {"user", vendeur},
                  {"id_user", vendeur},
                  {"operation", "Sortie"},
                  {"idm", p.idm},
                  {"id_suc", p.idSuc},
                  {"devise", texte("devise")},
                  {"etat", "no"}};
    // Filed by invoice, the movement names its invoice and its lot, and a missing product id is
    // stored as 0. The till's variant below leaves the lot columns out and copies the product id
    // as it is.
    if (parFacture) {
      const QVariant idProduit = l.value(QStringLiteral("id_produit"));
      mouvement.insert(Row{{"id_produit", idProduit.isNull() ? QVariant(0) : idProduit},
                           {"provenance", QString()},
                           {"destination", QString()},
                           {"type_entree", QString()},
                           {"fournisseur", QString()},
                           {"new_qte", 0},
                           {"motif", QStringLiteral("Consommation consultation ") + v.facture},
                           {"numero_facture", v.facture},
                           {"numero_lot", texte("numero_lot")},
                           {"date_expiration", texte("date_expiration")},
                           {"qte_gros", 0},
                           {"qte_detail", 0},
                           {"qte_par_gros", 0}});
    } else {
      mouvement.insert(Row{{"id_produit", l.value(QStringLiteral("id_produit"))},
                           {"motif", QStringLiteral("Consommation consultation (caisse)")},
                           {"numero_facture", QString()}});
    }
    StockService::insererMouvement(v.t, mouvement, v.regles->remplacer ? Conflit::Replace : Conflit::Aucun);
    // Two basket lines of the same product lead to a single recomputation.
    if (!barcodes.contains(bc)) barcodes << bc;
  }
  // The condition is the one the basket was read with, so skipped lines, services included, are
  // removed as well.
  v.t.supprimerLignes(ventesT, ou, {p.idm, p.idSuc, 3, p.id});
  for (const QString& bc : barcodes) StockService::recomputeProduit(v.t, bc, p.idSuc, p.idm);
  return produits;
}

// Files the consultation and brings the patient's record up to date. It returns the key of the
// patient concerned: the sale's idPatient if he has just been registered, the key already on file
// if he was known.
QString ecrireConsultation(const Vente& v) {
  const proprietaires::Portee portee(proprietaires::Proprietaire::vente);
  // Comes first because the consultation line needs the product names, which are gone once the
  // basket is emptied.
  const QStringList produits = consommerPanier(v);
  const QString heure =
      v.regles->heureAuMoment ? horloge::maintenant().toString(formatsDate::kHeure) : v.heure();
  // Keyed by patient, the line shares the iu of his new record; otherwise the key is the time
  // stamp of the sale followed by the text of queueIu.
  const QString cle = v.regles->consultationCleePatient
                          ? v.idPatient
                          : v.quand.toString(formatsDate::kHorodatage) + queueIu();
  v.inserer(QStringLiteral("ventes"), rangee(ligneConsultation(v.regles, v.m, v.s, v.p, produits, v.facture,
                                                               v.quand, heure, cle, v.idConsultation)));
  // The patient is looked up by what was typed for the sale, not by v.idPatient, which is used
  // only when nobody matches.
  const std::optional<Row> inscrit = patientInscrit(v.t, v.p, v.s.client, v.s.telephone);
  if (!inscrit) {
    v.inserer(QStringLiteral("patients"),
              rangee(fichePatient(v.regles, v.m, v.s, v.p, v.idPatient, v.idConsultation)));
    return v.idPatient;
  }
  // The registered patient owes what this consultation leaves unpaid, on top of what he owed.
  v.t.rawUpdate(QStringLiteral("UPDATE patients SET total_facture = COALESCE(total_facture, 0) + ?, "
                               "total_paye = COALESCE(total_paye, 0) + ?, derniere_consultation = ?, "
                               "etat = 'no' WHERE id = ?"),
                {v.m.net, v.m.encaisse(), v.idConsultation, inscrit->value(QStringLiteral("id"))});
  // v.idPatient would name a record that was never created in this case.
  return enTexte::champ(*inscrit, "iu");
}

// Finds a live patient of the branch by name. The typed name is compared without regard to case to
// the surname, to surname then first name, and to first name then surname. The outer trims make a
// blank first name harmless. With a telephone typed, a patient with the same number or with none
// on file is accepted; without one, the name decides. Among several matches the lowest id is
// taken.
std::optional<Row> patientInscrit(Executor& t, const PreferencesVente& p, const QString& nom,
                                  const QString& telephone) {
  const QString n = nom.trimmed();
  // An empty name would match records whose own name is blank, so it is answered with no patient
  // at all.
  if (n.isEmpty()) return std::nullopt;
  // Named at the till as the register writes him, "nom prénom" or either alone; a telephone typed must
  // be his.
  const Rows r = t.rawQuery(
      QStringLiteral(
          "SELECT id, iu FROM patients WHERE status = 0 AND idm = ? AND id_suc = ? AND "
          "lower(?) IN (lower(trim(nom)), lower(trim(trim(nom) || ' ' || trim(COALESCE(prenom, '')))), "
          "lower(trim(trim(COALESCE(prenom, '')) || ' ' || trim(nom)))) AND "
          "(? = '' OR COALESCE(trim(telephone), '') IN ('', ?)) ORDER BY id LIMIT 1"),
      {p.idm, p.idSuc, n, telephone.trimmed(), telephone.trimmed()});
  if (r.isEmpty()) return std::nullopt;
  return r.first();
}

// Carries the sale into the client's record by one of three ways: register the name only,
// overwrite the record with this sale's figures, or add the sale to what the record held. The
// argument must be the result of chercherClient for the same sale.
void tenirCompteClient(const Vente& v, Client trouve) {
  const proprietaires::Portee portee(proprietaires::Proprietaire::vente);
  Executor& t = v.t;
  const auto& p = v.p;
  const auto& s = v.s;
  const auto& m = v.m;
  const auto& regles = v.regles;
  const QString clients = QStringLiteral("clients");
  const Conflit conflit = regles->remplacer ? Conflit::Replace : Conflit::Aucun;
  // Under this rule the record holds no debt figures, and a client already known is left
  // untouched. A sale without a name registers nobody.
  if (regles->clientInscritSeulement) {
    if (trouve == Client::Nouveau && !s.client.isEmpty())
      inscrireClient(t, s.client, p.idm, p.idSuc, v.cleVente, {{"tel", s.telephone}}, conflit);
    return;
  }
  // A new client's row and a returning one's carry this order alike.
  Row commande{{"date_depot", v.jour()},
               {"status_commande", v.commandeSuivie ? QStringLiteral("encours") : QStringLiteral("clos")},
               {"numero_ticket", v.facture},
               {"date_retrait", v.commandeSuivie ? s.dateRetrait : v.jour()},
               {"description", s.detail},
               {"status", 0},
               {"idm", p.idm},
               {"id_suc", p.idSuc},
               {"etat", "no"}};
  // Without a client currency the column is absent from the row, so a returning client's recorded
  // currency is not changed.
  if (v.deviseClient) commande.insert(QStringLiteral("devise"), *v.deviseClient);
  // The sale's own figures, what the record keeps when the rule says so.
  Row vente{
      {"montant", v.dette(m.net)}, {"montant_paye", v.dette(m.recu)}, {"montant_restant", v.dette(m.reste)}};
  vente.insert(commande);
  if (trouve == Client::Nouveau) {
    Row nouveau{{"tel", s.telephone}, {"email", regles->inconnu}, {"adresse", regles->inconnu}};
    if (regles->clientAuxChiffresDeLaVente) {
      nouveau.insert(vente);
    } else {
      // Everything received counts, the francs of a dollar payment included: a paid sale leaves no debt.
      // Net of its discount, as a returning client's record adds it: a discounted sale paid in full owes
      // nothing.
      const bool solde = ::montants::centimes(m.recu) == ::montants::centimes(m.net);
      // With a net of 100 and 100 received, both totals are written as 0; with 40 received, the
      // record opens at 100 and keeps the amount cashed beside it. The test above is made in
      // cents, so a residue of rounding does not turn a paid sale into a debt.
      nouveau.insert(Row{{"montant", v.dette(solde ? 0 : m.net)},
                         {"montant_paye", v.dette(solde ? 0 : m.encaisse())},
                         {"montant_restant", v.dette(m.reste)}});
      nouveau.insert(commande);
    }
    inscrireClient(t, s.client, p.idm, p.idSuc, v.cleVente, nouveau, conflit);
    return;
  }
  // Picks the column chercherClient found the client by, so the condition below selects the
  // records it counted.
  const bool parNom = trouve == Client::ParNom;
  // Outside the firm's register only live records: a deleted client of the same name keeps its figures.
  const RegistreClients ou = registre(v, parNom ? "client" : "tel", parNom ? s.client : s.telephone);
  // The figures replace those on record, so earlier sales are not added up here.
  if (regles->clientAuxChiffresDeLaVente) {
    t.update(clients, DatabaseService::filtrerColonnes(t, clients, vente), ou.ou, ou.args);
    return;
  }
  const Rows r = t.query(clients, {.where = ou.ou, .whereArgs = ou.args, .limit = 1});
  // Guards r.first(), which must not be called on an empty list.
  if (r.isEmpty()) return;
  // What the record held is taken into the debt's currency before the sale is added to it.
  const QString deviseAvant = enTexte::champ(r.first(), "devise");
  // Reads a figure on record in the debt's currency. It is taken as it stands if the sale sets no
  // client currency, if the record names none, or if both are the same.
  const auto tenu = [&](const char* colonne) {
    const double x = lecteurNombre::champ(r.first(), colonne);
    return !v.deviseClient || deviseAvant.isEmpty() || deviseAvant == *v.deviseClient
               ? x
               : convertirVersDeviseTotal(deviseAvant, *v.deviseClient, x, p.taux);
  };
  const auto garder = [&](double x) { return regles->soldeArrondi ? ::montants::arrondi(x) : x; };
  // The sale's net total and what was received: a discounted sale paid in full adds no debt.
  const double montant = garder(v.dette(m.net) + tenu("montant"));
  const double paye = garder(v.dette(m.encaisse()) + tenu("montant_paye"));
  // The remainder is derived from the two new totals and not from the sale's own remainder. A
  // record at 200 with 150 paid, given a sale of 100 with 60 cashed, becomes 300, 210 and 90.
  Row cumul{{"montant", montant}, {"montant_paye", paye}, {"montant_restant", garder(montant - paye)}};
  // Adds the new currency to the same update as the converted totals; written apart, the figures
  // could be read in the wrong currency between the two.
  cumul.insert(commande);
  t.update(clients, DatabaseService::filtrerColonnes(t, clients, cumul), ou.ou, ou.args);
}

// Common insertion of a client, with or without figures.
void inscrireClient(Executor& t, const QString& client, const QString& idm, const QString& idSuc,
                    const QString& iu, const Row& autres, Conflit conflit) {
  const proprietaires::Portee portee(proprietaires::Proprietaire::vente);
  const QString table = QStringLiteral("clients");
  Row fiche = autres;
  // Inserted after the caller's columns, so the identity given as arguments wins over values of
  // the same name in autres.
  fiche.insert(Row{{"client", client}, {"idm", idm}, {"id_suc", idSuc}, {"iu", iu}});
  // The status of a sale's order is kept if it came along; a client registered by name only gets
  // the live status here.
  if (!fiche.contains(QStringLiteral("status"))) fiche.insert(QStringLiteral("status"), QStringLiteral("0"));
  t.insert(table, DatabaseService::filtrerColonnes(t, table, fiche), conflit);
}

// The row is inserted as given, without the column filter that ecrireLigneSecteur applies, so the
// caller must supply only columns the table has.
qint64 ajouterLignePanier(Executor& t, const Row& ligne, Conflit conflit) {
  const proprietaires::Portee portee(proprietaires::Proprietaire::vente);
  return t.insert(QStringLiteral("ventes"), ligne, conflit);
}

// The caller's condition is the only limit. Nothing is added for status, firm or branch, so it has
// to name them itself.
int changerLignesPanier(Executor& t, const Row& valeurs, const QString& ou, const QVariantList& args) {
  const proprietaires::Portee portee(proprietaires::Proprietaire::vente);
  return t.update(QStringLiteral("ventes"), valeurs, ou, args);
}

// Withdraws the chosen basket lines by two routes: a line that belongs to a table is kept with
// status 1 and marked to send, any other is removed. The result is the sum of both counts, and no
// line falls under both.
int retirerLignesPanier(Executor& t, const QString& ou, const QVariantList& args) {
  const proprietaires::Portee portee(proprietaires::Proprietaire::vente);
  static const QString kDeTable = QStringLiteral("status = '3' AND COALESCE(tableid, '') <> ''");
  // The brackets keep a condition with an OR in one piece once AND is joined to it. An empty
  // condition becomes 1, which selects every line.
  const QString choisies = QStringLiteral("(") + (ou.isEmpty() ? QStringLiteral("1") : ou) + QLatin1Char(')');
  // Runs before the update on purpose. Once marked with status 1, a table line would no longer fit
  // kDeTable, and this deletion would take it too.
  const int retirees = t.supprimerLignes(
      QStringLiteral("ventes"), choisies + QStringLiteral(" AND NOT (") + kDeTable + QLatin1Char(')'), args);
  // The caller's condition stands in both statements, which is why the same args are bound a
  // second time.
  return retirees + t.rawUpdate(QStringLiteral("UPDATE ventes SET status = '1', etat = 'no' WHERE ") +
                                    choisies + QStringLiteral(" AND ") + kDeTable,
                                args);
}

// Converts the amounts of basket lines by one factor: with 0.5, a price of 5600 becomes 2800. Only
// lines still in the currency `de` are touched and they leave it in the same statement, so between
// two different currencies a repeated call does not convert them again.
int convertirPanier(Executor& t, const QString& idm, const QString& idSuc, const QString& colonne,
                    const QVariant& cle, const QString& de, const QString& vers, double facteur) {
  const proprietaires::Portee portee(proprietaires::Proprietaire::vente);
  // The placeholders are numbered because the factor is used seven times but bound once. The list
  // below follows the numbers 1 to 6, not the order in which they appear in the text.
  return t.rawUpdate(
      QStringLiteral("UPDATE ventes SET pa = pa * ?1, pv = pv * ?1, pv_gros = pv_gros * ?1, "
                     "tot_pa = tot_pa * ?1, tot_pv = tot_pv * ?1, remise = remise * ?1, tva = tva * ?1, "
                     "devise = ?2, etat = 'no' WHERE status = 3 AND idm = ?4 AND id_suc = ?5 AND ") +
          verifierIdentifiant(colonne) + QStringLiteral(" = ?6 AND devise = ?3"),
      {facteur, vers, de, idm, idSuc, cle});
}

// Lowers the count held in qte_par_gros by the units sent to the kitchen. It stops at zero: 3 less
// 5 gives 0, and a null counts as 0.
void noterEnvoiCuisine(Executor& t, const QVariant& id, double unites, bool imprime, bool aEnvoyer) {
  const proprietaires::Portee portee(proprietaires::Proprietaire::vente);
  QString sql = QStringLiteral("UPDATE ventes SET qte_par_gros = MAX(0, COALESCE(qte_par_gros, 0) - ?)");
  if (imprime) sql += QStringLiteral(", print_rired = 'ok'");
  // Without this flag etat is left as it was, so the change alone does not mark the line to send.
  if (aEnvoyer) sql += QStringLiteral(", etat = 'no'");
  t.rawUpdate(sql + QStringLiteral(" WHERE id = ?"), {unites, id});
}

// Filters the columns for the table first, so the row may come from a caller who does not know
// exactly which ones it has.
qint64 ecrireLigneSecteur(Executor& t, const Row& ligne, Conflit conflit) {
  const proprietaires::Portee portee(proprietaires::Proprietaire::vente);
  const QString table = QStringLiteral("ventes");
  return t.insert(table, DatabaseService::filtrerColonnes(t, table, ligne), conflit);
}

// The caller's row decides how the lines are marked; nothing here sets a status or etat. It
// applies to every line of the firm under that key, whatever its branch.
void retirerLignesDeCle(Executor& t, const QString& iu, const QString& idm, const Row& marque) {
  const proprietaires::Portee portee(proprietaires::Proprietaire::vente);
  t.update(QStringLiteral("ventes"), marque, QStringLiteral("iu=? AND idm=?"), {iu, idm});
}

void nommerCategorie(Executor& t, const QVariant& id, const QString& categorie) {
  const proprietaires::Portee portee(proprietaires::Proprietaire::vente);
  t.rawUpdate(QStringLiteral("UPDATE ventes SET id_categorie = ?, etat = 'no' WHERE id = ?"),
              {categorie, id});
}

// Keeps the line with status 1 instead of deleting it, and marks it to send. An id that belongs to
// another firm or branch changes nothing.
int supprimerLigneDeLaSuccursale(Executor& t, const QString& table, qint64 id, const QString& idm,
                                 const QString& idSuc) {
  const proprietaires::Portee portee(proprietaires::Proprietaire::vente);
  // The line id alone could name another firm's line.
  return t.rawUpdate(
      QStringLiteral("UPDATE ") + verifierIdentifiant(table) +
          QStringLiteral(" SET status = '1', etat = 'no' WHERE id = ? AND idm = ? AND id_suc = ?"),
      {id, idm, idSuc});
}

// Withdraws every line of the invoice whatever its status, in one table per call. Sale lines and
// payments of the same invoice therefore need a call each.
int supprimerFacture(Executor& t, const QString& table, const QString& facture, const QString& idm,
                     const QString& idSuc) {
  const proprietaires::Portee portee(proprietaires::Proprietaire::vente);
  return t.rawUpdate(
      QStringLiteral("UPDATE ") + verifierIdentifiant(table) +
          QStringLiteral(" SET status = '1', etat = 'no' WHERE facture = ? AND idm = ? AND id_suc = ?"),
      {facture, idm, idSuc});
}

// Turns lines of status 6 into paid ones under a real invoice and puts the given day in
// date_expiration. Lines already cashed have status 0 and are not taken a second time.
int encaisserLignesAFacturer(Executor& t, const QString& table, const QString& idm, const QString& idSuc,
                             const QString& iuClient, const QString& nomClient, const QString& facture,
                             const QString& jour) {
  const proprietaires::Portee portee(proprietaires::Proprietaire::vente);
  const QString paye = QStringLiteral("UPDATE ") + verifierIdentifiant(table) +
                       QStringLiteral(" SET status = '0', facture = ?, date_expiration = ?, etat = 'no' ");
  // Without a client key the name is used, but only on lines that have no id_produit, which is
  // where these lines carry the client's key. Lines tied to a registered client of the same name
  // are thus left alone.
  if (iuClient.isEmpty())
    return t.rawUpdate(
        paye + QStringLiteral("WHERE COALESCE(id_produit, '') = '' AND COALESCE(client, '') = ? "
                              "AND idm = ? AND id_suc = ? AND status = '6'"),
        {facture, jour, nomClient, idm, idSuc});
  return t.rawUpdate(
      paye + QStringLiteral("WHERE id_produit = ? AND idm = ? AND id_suc = ? AND status = '6'"),
      {facture, jour, iuClient, idm, idSuc});
}

// Puts the slip number on all lines of the invoice in the branch, replacing any number ligneVendue
// wrote at the sale.
void poserBordereau(Executor& t, const QString& numero, const QString& idm, const QString& idSuc,
                    const QString& facture) {
  const proprietaires::Portee portee(proprietaires::Proprietaire::vente);
  t.rawUpdate(
      QStringLiteral("UPDATE ventes SET num_bordereau = ?, etat = 'no' WHERE idm = ? AND id_suc = ? AND "
                     "facture = ?"),
      {numero, idm, idSuc, facture});
}

// For a trip, the sale lines hold the trip's key in tableid and the mileage in numero_lot. All
// lines of the trip receive the same reading.
void noterKilometrage(Executor& t, const QString& idm, const QString& idSuc, const QString& trajet,
                      const QString& kilometrage) {
  const proprietaires::Portee portee(proprietaires::Proprietaire::vente);
  t.rawUpdate(QStringLiteral("UPDATE ventes SET numero_lot = ? WHERE idm = ? AND id_suc = ? AND tableid = ?"),
              {kilometrage, idm, idSuc, trajet});
}

// Returns true only if this call withdrew the line. A line already at status 1 is not matched, so
// the first user and time recorded are kept. The cast lets a status stored as number or text
// compare alike, and IS NOT also lets a null status through.
bool supprimerLigne(Executor& t, const QVariant& id, const QString& qui, const QString& quand) {
  const proprietaires::Portee portee(proprietaires::Proprietaire::vente);
  return t.rawUpdate(
             QStringLiteral("UPDATE ventes SET status = 1, etat = 'no', delete_user = ?, delete_time = ? "
                            "WHERE id = ? AND CAST(status AS TEXT) IS NOT '1'"),
             {qui, quand, id}) > 0;
}

// Limited to status 5: the same article sold for cash on the invoice stays as it is.
int supprimerLignesACredit(Executor& t, const QString& idm, const QString& idSuc, const QString& facture,
                           const QString& barcode) {
  const proprietaires::Portee portee(proprietaires::Proprietaire::vente);
  return t.rawUpdate(QStringLiteral("UPDATE ventes SET status = '1', etat = 'no' WHERE barcode = ? AND "
                                    "facture = ? AND idm = ? AND id_suc = ? AND status = '5'"),
                     {barcode, facture, idm, idSuc});
}

// Moves all credit lines of the client to paid in every branch of the firm, since no branch is
// asked for. The client is recognised by the exact name written on the lines.
void solderCredits(Executor& t, const QString& idm, const QString& client) {
  const proprietaires::Portee portee(proprietaires::Proprietaire::vente);
  t.rawUpdate(QStringLiteral("UPDATE ventes SET status = '0', etat = 'no' WHERE client = ? AND idm = ? AND "
                             "status = '5'"),
              {client, idm});
}

// Moves an invoice and its payments to another day. Withdrawn lines and those still in the basket
// keep their date, as only statuses 0 and 5 are taken.
void redaterFacture(Executor& t, const QString& idm, const QString& idSuc, const QString& facture,
                    const QString& jour) {
  const proprietaires::Portee portee(proprietaires::Proprietaire::vente);
  // An empty branch means the whole firm. The condition and its value are added under the same
  // test, so placeholders and values stay equal in number.
  const QString branche = idSuc.isEmpty() ? QString() : QStringLiteral(" AND id_suc = ?");
  QVariantList args{idm, facture};
  if (!idSuc.isEmpty()) args << idSuc;
  // The day must be written as yyyy-MM-dd, since the month is cut from the two characters after
  // the first dash and the year from the first four.
  t.rawUpdate(QStringLiteral("UPDATE ventes SET date_operation = ?, mois = ?, annee = ?, etat = 'no' "
                             "WHERE idm = ? AND facture = ?") +
                  branche + QStringLiteral(" AND CAST(status AS TEXT) IN ('0', '5')"),
              QVariantList{jour, jour.mid(5, 2), jour.left(4)} + args);
  // A failure on the payments is only logged, and the new date of the sale lines stands. An error
  // in the update above is not caught and reaches the caller.
  try {
    t.rawUpdate(QStringLiteral("UPDATE journaliers SET date_operation = ?, etat = 'no' WHERE idm = ? AND "
                               "facture = ?") +
                    branche + QStringLiteral(" AND CAST(COALESCE(status, '0') AS TEXT) <> '1'"),
                QVariantList{jour} + args);
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Paiements de la facture %1 non redatés : %2")
                                .arg(facture, QString::fromUtf8(e.what()));
  }
}

// Withdraws only the lines of the given nature that are paid. Credit lines of the same invoice, at
// status 5, remain, and so do lines of another nature.
void retirerLignesPayees(Executor& t, const QString& idm, const QString& facture, const QString& nature) {
  const proprietaires::Portee portee(proprietaires::Proprietaire::vente);
  t.rawUpdate(QStringLiteral("UPDATE ventes SET status = '1', etat = 'no' WHERE facture = ? AND idm = ? AND "
                             "nature = ? AND CAST(status AS TEXT) = '0'"),
              {facture, idm, nature});
}

}  // namespace ecritureVente
