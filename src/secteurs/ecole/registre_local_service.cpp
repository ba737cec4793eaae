/*
 * Keeps the pupil register in the local database: pupils, fee payments, paid totals, class lists
 * and the recovery selection. Several operations exist both on the shared database and on an
 * Executor, with their SQL in one template so that both answer alike. A payment goes through
 * ecrirePaiement, which turns away a replay, writes the sale line and then recomputes the paid
 * figures from the stored lines, all in the caller's transaction. Sums of payments count the lines
 * in the fee's currency and those that name none. Removing a pupil marks the row instead of
 * deleting it.
 */
#include "secteurs/ecole/registre_local_service.h"

#include <QDebug>
#include <QHash>
#include <algorithm>

#include "core/database_service.h"
#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/executor.h"
#include "core/formats_date.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/motif_like.h"
#include "core/preferences_store.h"
#include "core/registre_sync.h"
#include "recus/contexte_secteurs.h"
#include "secteurs/ecole/corps_registre_reseau.h"
#include "secteurs/ecole/inscription_ecole_service.h"
#include "vente/ecriture_vente.h"

ecritureVente::Regles ecritureVente::Prereglage<registreLocal::LigneFrais>::regles(const Row& ligne) {
  Reglages r;
  r.ligneCleeParLaVente = true;
  r.ligneSansAchat = true;
  // The source row is captured by value because the rules are returned and used after this call.
  r.ligne = {[ligne](Row& l, const Vente&) {
    for (const char* c : {"date_operation", "mois", "annee", "operation", "serveur", "tableid", "print_rired",
                          "cle_evenement", "exces_confirme"})
      l.insert(QString::fromLatin1(c), ligne.value(QString::fromLatin1(c)));
    // Runs after the copy above and drops every column the source row does not carry, including
    // those just inserted with no value and those the sale writer filled by itself.
    l.removeIf([&](Row::iterator c) { return !ligne.contains(c.key()); });
  }};
  return Regles(r);
}

namespace registreLocalService {
namespace {
// A missing key stays missing instead of becoming null, so an update built from the result leaves
// that column alone.
Row garder(const Row& source, const QStringList& cles) {
  Row r;
  for (const QString& c : cles)
    if (source.contains(c)) r.insert(c, source.value(c));
  return r;
}

// Looks through the whole firm, whatever the branch or status: a code held in another branch, or
// by a removed pupil, counts as taken.
bool codePris(Executor& ex, const QString& code, const QString& idm) {
  return !ex.rawQuery(QStringLiteral("SELECT 1 FROM apprenants WHERE code = ? AND idm = ? LIMIT 1"),
                      {code, idm})
              .isEmpty();
}

template <class Ex>
Row premiere(Ex& ex, const QString& sql, const QVariantList& args) {
  // No result gives an empty row, so callers read its fields as absent without testing first.
  const Rows r = ex.rawQuery(sql, args);
  return r.isEmpty() ? Row{} : r.first();
}

// The fee's currency as the receipt finds it: the enrolment's frozen scale, else the catalogue, else
// the firm's working currency; when the firm names none, `repli` (a payment's own) before "FC".
template <class Ex>
QString deviseFrais(Ex& ex, const QString& code, const QString& annee, const QString& matricule,
                    const QString& idm, const QString& idSuc, const QString& repli = {}) {
  QString devise;
  bool dansBareme = false;
  // A scale that cannot be read is logged and treated as absent; the search then goes on with the
  // catalogue.
  try {
    const Row ins =
        premiere(ex,
                 QStringLiteral("SELECT frais_detail FROM inscriptions_ecole WHERE matricule = ? "
                                "AND annee_scolaire = ? AND idm = ? AND id_suc = ? AND status = '0' "
                                "ORDER BY id DESC LIMIT 1"),
                 {matricule, annee, idm, idSuc});
    const Rows bareme = InscriptionEcoleService::decoderBareme(enTexte::champ(ins, "frais_detail"));
    // The test bears on the fee's presence, not on its currency: a scale that holds the fee
    // without a currency skips the catalogue and leads straight to the firm's currency.
    if (InscriptionEcoleService::netDansBareme(bareme, code)) {
      devise = InscriptionEcoleService::deviseDansBareme(bareme, code);
      dansBareme = true;
    }
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Bareme illisible: ") + texteErreur(e);
  }
  // The school fee is not looked up in the catalogue. For another fee the branch's own entry comes
  // first, then the firm's entry with the lowest id in any branch.
  if (!dansBareme && code != QLatin1String("FRSC")) {
    Row frais = premiere(
        ex,
        QStringLiteral("SELECT devise FROM fraisAutres WHERE code = ? AND idm = ? AND id_suc = ? LIMIT 1"),
        {code, idm, idSuc});
    if (frais.isEmpty())
      frais = premiere(
          ex, QStringLiteral("SELECT devise FROM fraisAutres WHERE code = ? AND idm = ? ORDER BY id LIMIT 1"),
          {code, idm});
    devise = enTexte::champ(frais, "devise");
  }
  devise = devise.trimmed().toUpper();
  if (!devise.isEmpty()) return devise;
  const QString firme = PreferencesStore::instance().texte(QStringLiteral("devise")).trimmed().toUpper();
  // With no currency set for the firm, a payment in " usd " gives "USD"; without a fallback
  // either, deviseTravail decides.
  if (firme.isEmpty() && !repli.trimmed().isEmpty()) return repli.trimmed().toUpper();
  return contexteSecteurs::deviseTravail();
}

// The query must name its result s. A sum over no line is null and counts as 0, as does a value
// that cannot be read.
double somme(Executor& ex, const QString& sql, const QVariantList& args) {
  const Rows r = ex.rawQuery(sql, args);
  return r.isEmpty() ? 0 : lecteurNombre::valeur(r.first().value(QStringLiteral("s"))).value_or(0);
}

void mettreAJourPaye(Executor& ex, const QString& code, const QString& idm, const QString& idSuc,
                     const QString& annee, const QString& repli = {}) {
  // The pupil's file holds the school fee in its own currency: a payment in another one is no part of it.
  const QString devise = deviseFrais(ex, QStringLiteral("FRSC"), annee, code, idm, idSuc, repli);
  // Recomputed from the stored lines instead of added to, so running it twice gives the same
  // figure. With a school fee in USD, payments of 30 USD, 20 without a currency and 5000 FC give
  // 50.
  const double paye = somme(ex,
                            QStringLiteral("SELECT SUM(pv) AS s FROM ventes WHERE idm = ? AND id_suc = ? AND "
                                           "id_categorie = 'FRSC' AND status = '0' AND operation = ? AND "
                                           "barcode = ? AND UPPER(TRIM(COALESCE(devise, ''))) IN (?, '')"),
                            {idm, idSuc, annee, code, devise});
  ex.update(QStringLiteral("apprenants"), {{QStringLiteral("paye"), paye}, {QStringLiteral("etat"), "no"}},
            QStringLiteral("code = ? AND idm = ? AND id_suc = ?"), {code, idm, idSuc});
}

// The desk's row through the sale writer: a fee is paid outright, bought from no one, and filed under
// the pupil it is paid for.
void ecrireLigne(Executor& ex, const Row& ligne) {
  const auto texte = [&](const char* c) { return enTexte::champ(ligne, c); };
  ecritureVente::LigneDirecte l(ecritureVente::regles<registreLocal::LigneFrais>(ligne));
  l.vendeur(texte("user"), texte("id_user"), texte("idm"), texte("id_suc"));
  l.saisie.client = texte("client");
  l.saisie.telephone = texte("tel_client");
  // Set only when the row carries the key; otherwise the writer's initial value stays.
  if (ligne.contains(QStringLiteral("mode_paiement"))) l.saisie.modePaiement = texte("mode_paiement");
  ecritureVente::Article& a = l.article;
  a.iu = texte("id_produit");
  a.produit = texte("produit");
  a.categorie = texte("id_categorie");
  a.prix = ligne.value(QStringLiteral("pv"), 0.0);
  a.qte = lecteurNombre::champ(ligne, "qte");
  a.nature = texte("nature");
  a.unite = QStringLiteral("detail");
  a.barcode = texte("barcode");
  // Has to follow the price and the quantity, since the amount paid is taken from the article's
  // gross figure.
  l.payee(texte("devise"), a.brut());
  l.facture = texte("facture");
  // This key is what ecrirePaiement and ecartPaiement search for to find a payment already stored.
  l.cle = texte("iu");
  l.ecrire(ex);
}
}  // namespace
}  // namespace registreLocalService

namespace registreLocal {

// The names are joined into the SQL text as they stand, so the list may hold column names only,
// never anything typed by a user.
QStringList colonnesRecherche() {
  return {QStringLiteral("sexe"),   QStringLiteral("postnom"),     QStringLiteral("prenom"),
          QStringLiteral("code"),   QStringLiteral("tel_mere"),    QStringLiteral("tel_pere"),
          QStringLiteral("nom"),    QStringLiteral("tel_tutaire"), QStringLiteral("section"),
          QStringLiteral("classe"), QStringLiteral("optiona")};
}

QStringList clesApprenant() { return corpsRegistre::clesApprenant(); }

QStringList clesVente() { return corpsRegistre::clesVente(); }

QString codeDe(const QDateTime& moment) { return moment.toString(formatsDate::kHorodatageCourt); }

// Each column adds one test and one argument in the same pass, which keeps placeholders and values
// in step: the firm and branch, then eleven times the same pattern, make 13 arguments.
template <class Ex>
Rows rechercherLignes(Ex& ex, const QString& idm, const QString& idSuc, const QString& texte) {
  QStringList tests;
  QVariantList args{idm, idSuc};
  const QString motif = motifLike::contient(texte);
  for (const QString& c : colonnesRecherche()) {
    tests << c + QStringLiteral(" LIKE ?") + QLatin1String(motifLike::kEchappement);
    args << motif;
  }
  // The parentheses around the alternatives matter: without them the firm, branch and status would
  // bind only to the first column tested.
  return ex.rawQuery(
      QStringLiteral("SELECT id, ") + clesApprenant().join(QStringLiteral(", ")) +
          QStringLiteral(" FROM apprenants WHERE idm = ? AND id_suc = ? AND status = 0 AND (") +
          tests.join(QStringLiteral(" OR ")) + QLatin1Char(')'),
      args);
}

Rows rechercher(const QString& idm, const QString& idSuc, const QString& texte) {
  return rechercherLignes(DatabaseService::instance(), idm, idSuc, texte);
}
Rows rechercher(Executor& ex, const QString& idm, const QString& idSuc, const QString& texte) {
  return rechercherLignes(ex, idm, idSuc, texte);
}

// The three names are compared for equality, all together, among the branch's active pupils; a
// difference in spelling or spacing makes another pupil.
template <class Ex>
Rows lignesMemesNoms(Ex& ex, const QString& nom, const QString& postnom, const QString& prenom,
                     const QString& idm, const QString& idSuc) {
  return ex.rawQuery(
      QStringLiteral(
          "SELECT id, code, nom, postnom, prenom FROM apprenants WHERE nom = ? AND postnom = ? AND "
          "prenom = ? AND idm = ? AND id_suc = ? AND status = '0'"),
      {nom, postnom, prenom, idm, idSuc});
}

Rows memesNoms(const QString& nom, const QString& postnom, const QString& prenom, const QString& idm,
               const QString& idSuc) {
  return lignesMemesNoms(DatabaseService::instance(), nom, postnom, prenom, idm, idSuc);
}
Rows memesNoms(Executor& ex, const QString& nom, const QString& postnom, const QString& prenom,
               const QString& idm, const QString& idSuc) {
  return lignesMemesNoms(ex, nom, postnom, prenom, idm, idSuc);
}

// The id leaves out the pupil being edited, who would otherwise clash with their own code. Unlike
// codePris, this looks only at active pupils of one branch.
template <class Ex>
Rows lignesMemeCode(Ex& ex, const QString& code, const QString& idm, const QString& idSuc,
                    const QString& id) {
  return ex.rawQuery(
      QStringLiteral("SELECT id, code, nom, postnom, prenom FROM apprenants WHERE code = ? AND idm = ? AND "
                     "id_suc = ? AND id != ? AND status = '0'"),
      {code, idm, idSuc, id});
}

Rows memeCode(const QString& code, const QString& idm, const QString& idSuc, const QString& id) {
  return lignesMemeCode(DatabaseService::instance(), code, idm, idSuc, id);
}
Rows memeCode(Executor& ex, const QString& code, const QString& idm, const QString& idSuc,
              const QString& id) {
  return lignesMemeCode(ex, code, idm, idSuc, id);
}

// Gives back the code actually written, which may differ from the one received, so callers must go
// on with the returned value. The search for a free code and the insertion belong in one
// transaction.
QString inserer(Executor& ex, const Row& apprenant) {
  Row r = registreLocalService::garder(apprenant, clesApprenant()
                                                      << QStringLiteral("idm") << QStringLiteral("id_suc"));
  QString c = enTexte::champ(r, "code");
  const QString idm = enTexte::champ(r, "idm");
  // A code made of the clock repeats within a second, on one post or on two.
  QDateTime t = QDateTime::fromString(QStringLiteral("20") + c, formatsDate::kHorodatage);
  // The code is read back as a date with the century put in front, then moved on one second at a
  // time until it is free: if the one for 10:20:59 is taken, 10:21:00 is tried. A code that does
  // not read as a date skips the loop and is kept as it stands.
  while (t.isValid() && registreLocalService::codePris(ex, c, idm)) {
    t = t.addSecs(1);
    c = codeDe(t);
  }
  r.insert(QStringLiteral("code"), c);
  ex.insert(QStringLiteral("apprenants"),
            DatabaseService::filtrerColonnes(ex, QStringLiteral("apprenants"), r), Conflit::Replace);
  return c;
}

QString inserer(const Row& apprenant) {
  auto& db = DatabaseService::instance();
  const QString code = db.transaction([&](Executor& ex) { return inserer(ex, apprenant); });
  return code;
}

// The photo and the paid total are taken out of the write, so an edit cannot put back an old copy
// of either. The firm and branch are written with the other columns here, whereas modifierChez
// uses them as a condition.
int modifier(qint64 id, const Row& apprenant) {
  QStringList cles = clesApprenant();
  cles.removeAll(QStringLiteral("photo"));
  cles.removeAll(QStringLiteral("paye"));
  cles << QStringLiteral("idm") << QStringLiteral("id_suc");
  return DatabaseService::instance().update(QStringLiteral("apprenants"),
                                            registreLocalService::garder(apprenant, cles),
                                            QStringLiteral("id = ?"), {id});
}

// The pupil must belong to the given firm and branch: any other id matches no row and the result
// is 0. The two keys are not written, so an edit cannot move a pupil elsewhere.
int modifierChez(Executor& ex, qint64 id, const Row& apprenant, const QString& idm, const QString& idSuc) {
  QStringList cles = clesApprenant();
  cles.removeAll(QStringLiteral("photo"));
  cles.removeAll(QStringLiteral("paye"));
  Row v = registreLocalService::garder(apprenant, cles);
  // The column's name comes from the synchronisation module; when it gives none for this table,
  // nothing is marked.
  if (const auto etat = registreSync::etatColDe(QStringLiteral("apprenants")))
    v.insert(*etat, QStringLiteral("no"));
  return ex.update(QStringLiteral("apprenants"),
                   DatabaseService::filtrerColonnes(ex, QStringLiteral("apprenants"), v),
                   QStringLiteral("id = ? AND idm = ? AND id_suc = ?"), {id, idm, idSuc});
}

int modifierChez(qint64 id, const Row& apprenant, const QString& idm, const QString& idSuc) {
  auto& db = DatabaseService::instance();
  const int n = db.transaction([&](Executor& ex) { return modifierChez(ex, id, apprenant, idm, idSuc); });
  return n;
}

// The row keeps its code, so codePris goes on refusing it to a new pupil.
void supprimer(qint64 id) {
  DatabaseService::instance().update(QStringLiteral("apprenants"), {{QStringLiteral("status"), 1}},
                                     QStringLiteral("id = ?"), {id});
}

// In the sales table the pupil's code is held in barcode; the order by id gives the payments as
// they were entered.
template <class Ex>
Rows lignesVentes(Ex& ex, const QString& code, const QString& idm, const QString& idSuc) {
  return ex.rawQuery(
      QStringLiteral(
          "SELECT date_operation, produit, tot_pv FROM ventes WHERE barcode = ? AND status = 0 AND "
          "idm = ? AND id_suc = ? ORDER BY id"),
      {code, idm, idSuc});
}

Rows ventes(const QString& code, const QString& idm, const QString& idSuc) {
  return lignesVentes(DatabaseService::instance(), code, idm, idSuc);
}
Rows ventes(Executor& ex, const QString& code, const QString& idm, const QString& idSuc) {
  return lignesVentes(ex, code, idm, idSuc);
}

// Gives false, with nothing written, when the payment is already stored. It must run in a
// transaction, because the sale line and the paid figures have to change together or not at all.
bool ecrirePaiement(Executor& ex, const Row& ligne, const QString& anneeCourante) {
  const Row r = registreLocalService::garder(ligne, clesVente());
  // A payment without this key cannot be recognised as a replay and is written each time it comes.
  const QString iu = enTexte::champ(r, "iu");
  // A post that did not hear the answer sends its payment again. Every row is the host firm's, and
  // the firm leads the index that finds a merge key.
  if (!iu.isEmpty() && !ex.rawQuery(QStringLiteral("SELECT 1 FROM ventes WHERE idm = ? AND iu = ? LIMIT 1"),
                                    {enTexte::champ(r, "idm"), iu})
                            .isEmpty())
    return false;
  // Comes before the totals, which are summed from the table and would otherwise miss this
  // payment.
  registreLocalService::ecrireLigne(ex, r);
  const QString matricule = enTexte::champ(r, "barcode"), devise = enTexte::champ(r, "devise");
  // The pupil's file holds the school fee of the current year only, hence the year passed here. A
  // payment for an earlier year leaves that figure unchanged, while the recalculation below is
  // given the payment's own year.
  if (enTexte::champ(r, "id_categorie") == QLatin1String("FRSC"))
    registreLocalService::mettreAJourPaye(ex, matricule, enTexte::champ(r, "idm"),
                                          enTexte::champ(r, "id_suc"), anneeCourante, devise);
  InscriptionEcoleService inscriptions;
  inscriptions.recalculerPayeLocal(ex, enTexte::champ(r, "operation"), matricule, devise);
  return true;
}

// Compares a payment received again with the one stored under its key. An empty text means no
// objection: no key, nothing stored, or the same content. ecrirePaiement looks at the key alone,
// so the difference between a true replay and another payment under the same key is told here.
// Pupil, fee, year and branch are checked first, then the figures.
QString ecartPaiement(Executor& ex, const Row& ligne) {
  const Row recu = registreLocalService::garder(ligne, clesVente());
  const QString iu = enTexte::champ(recu, "iu");
  if (iu.isEmpty()) return {};
  const Rows gardee = ex.rawQuery(
      QStringLiteral("SELECT qte, pv, tot_pv, devise, barcode, id_categorie, operation, id_suc FROM ventes "
                     "WHERE idm = ? AND iu = ? LIMIT 1"),
      {enTexte::champ(recu, "idm"), iu});
  if (gardee.isEmpty()) return {};
  const Row& g = gardee.first();
  // The same payment names the same pupil, fee and year: another one under that id is not a replay.
  const auto meme = [&](const char* c) {
    return enTexte::champ(g, c).trimmed() == enTexte::champ(recu, c).trimmed();
  };
  if (!meme("barcode"))
    return QStringLiteral("Vente déjà enregistrée pour un autre apprenant (%1 enregistré, %2 reçu)")
        .arg(enTexte::champ(g, "barcode"), enTexte::champ(recu, "barcode"));
  if (!meme("id_categorie") || !meme("operation") || !meme("id_suc"))
    return QStringLiteral("Vente déjà enregistrée pour un autre frais (%1 %2 enregistré, %3 %4 reçu)")
        .arg(enTexte::champ(g, "id_categorie"), enTexte::champ(g, "operation"),
             enTexte::champ(recu, "id_categorie"), enTexte::champ(recu, "operation"));
  // The same payment sent again carries the same figures; a body that does not is another payment,
  // told by what differs.
  const auto devise = [](const Row& r) {
    // Case and outer spaces do not count, so "usd " equals "USD"; a missing currency differs from
    // every named one and is shown as "aucune".
    const QString d = enTexte::champ(r, "devise").trimmed().toUpper();
    return d.isEmpty() ? QStringLiteral("aucune") : d;
  };
  const auto montant = [](const Row& r, const char* c) {
    return montants::formatMontant(lecteurNombre::champ(r, c),
                                   montants::suffixeDevise(enTexte::champ(r, "devise")));
  };
  const auto quantite = [](const Row& r) {
    return montants::formatQuantiteFr(lecteurNombre::champ(r, "qte"));
  };
  // Comparing whole cents keeps the tiny remainders of floating-point numbers from passing for a
  // difference.
  const auto differe = [&](const char* c) {
    return montants::centimes(lecteurNombre::champ(g, c)) !=
           montants::centimes(lecteurNombre::champ(recu, c));
  };
  // All the differences are gathered, so that one message tells them together.
  QStringList ecarts;
  if (devise(g) != devise(recu))
    ecarts << QStringLiteral("la devise diffère (%1 enregistrée, %2 reçue)").arg(devise(g), devise(recu));
  if (differe("qte"))
    ecarts
        << QStringLiteral("la quantité diffère (%1 enregistrée, %2 reçue)").arg(quantite(g), quantite(recu));
  if (differe("pv"))
    ecarts << QStringLiteral("le prix diffère (%1 enregistré, %2 reçu)")
                  .arg(montant(g, "pv"), montant(recu, "pv"));
  if (differe("tot_pv"))
    ecarts << QStringLiteral("le montant diffère (%1 enregistré, %2 reçu)")
                  .arg(montant(g, "tot_pv"), montant(recu, "tot_pv"));
  if (ecarts.isEmpty()) return {};
  return QStringLiteral("Vente déjà enregistrée avec d'autres chiffres : ") +
         ecarts.join(QStringLiteral(" ; "));
}

// Writes the line alone: unlike insererVente, it neither looks for the key first nor recomputes
// the paid figures.
void copierVente(const Row& ligne) {
  DatabaseService::instance().transaction([&](Executor& ex) {
    registreLocalService::ecrireLigne(ex, registreLocalService::garder(ligne, clesVente()));
  });
}

// False means the payment was already stored, not that the writing failed; the line and the totals
// share one transaction.
bool insererVente(const Row& ligne, const QString& anneeCourante) {
  auto& db = DatabaseService::instance();
  if (!db.transaction([&](Executor& ex) { return ecrirePaiement(ex, ligne, anneeCourante); })) return false;
  return true;
}

// The category is the fee's code and the operation the school year, which is how deviseFrais
// receives them. The currency must be settled first, since it filters the sum.
template <class Ex>
double sommePayee(Ex& ex, const QString& categorie, const QString& operation, const QString& barcode,
                  const QString& idm, const QString& idSuc) {
  const QString devise = registreLocalService::deviseFrais(ex, categorie, operation, barcode, idm, idSuc);
  const Rows r = ex.rawQuery(
      QStringLiteral("SELECT SUM(tot_pv) AS s FROM ventes WHERE id_categorie = ? AND operation = ? "
                     "AND barcode = ? AND idm = ? AND id_suc = ? AND status = '0' "
                     "AND UPPER(TRIM(COALESCE(devise, ''))) IN (?, '')"),
      {categorie, operation, barcode, idm, idSuc, devise});
  return r.isEmpty() ? 0 : lecteurNombre::valeur(r.first().value(QStringLiteral("s"))).value_or(0);
}

double totalPaye(const QString& categorie, const QString& operation, const QString& barcode,
                 const QString& idm, const QString& idSuc) {
  return sommePayee(DatabaseService::instance(), categorie, operation, barcode, idm, idSuc);
}
double totalPaye(Executor& ex, const QString& categorie, const QString& operation, const QString& barcode,
                 const QString& idm, const QString& idSuc) {
  return sommePayee(ex, categorie, operation, barcode, idm, idSuc);
}

void majPaye(const QString& code, const QString& idm, const QString& idSuc, const QString& annee) {
  auto& db = DatabaseService::instance();
  db.transaction([&](Executor& ex) { registreLocalService::mettreAJourPaye(ex, code, idm, idSuc, annee); });
}

// Lists the school fee, then the catalogue's active fees of the branch, each with its due and paid
// amounts. For the catalogue's fees the amount due is the listed one, not that of the pupil's
// frozen scale.
Rows fraisDetails(const QString& idm, const QString& idSuc, const QString& annee, const QString& code) {
  auto& db = DatabaseService::instance();
  const QString sqlPaye = QStringLiteral(
      "SELECT SUM(tot_pv) as totalPaye FROM ventes WHERE barcode = ? AND status = 0 AND id_categorie = ? AND "
      "operation = ? AND idm = ? AND id_suc = ? AND UPPER(TRIM(COALESCE(devise, ''))) IN (?, '')");
  // Each fee's paid figure in the fee's own currency, as the post's total answers it.
  const auto paye = [&](const QString& frais) {
    const QString devise = registreLocalService::deviseFrais(db, frais, annee, code, idm, idSuc);
    const Rows r = db.rawQuery(sqlPaye, {code, frais, annee, idm, idSuc, devise});
    const QVariant v = r.isEmpty() ? QVariant() : r.first().value(QStringLiteral("totalPaye"));
    // No payment gives a null sum, which counts as 0; a value that is not a number throws instead
    // of passing for 0.
    if (v.isNull()) return 0.0;
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok) throw ErreurMeruva(QStringLiteral("Montant payé illisible"));
    return d;
  };
  const auto du = [](const QVariant& v) {
    // An amount due left empty is accepted as 0, but any other text that is not a number throws.
    if (v.isNull() || v.toString().isEmpty()) return 0.0;
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok) throw ErreurMeruva(QStringLiteral("Montant dû illisible"));
    return d;
  };
  Rows lignes;
  const Rows eleve = db.rawQuery(
      QStringLiteral("SELECT tot_frais FROM apprenants WHERE code = ? AND idm = ? AND id_suc = ?"),
      {code, idm, idSuc});
  // An unknown pupil loses this line only: the catalogue's fees are still listed.
  if (!eleve.isEmpty())
    lignes.append({{QStringLiteral("libelle"), QStringLiteral("Frais scolaire")},
                   {QStringLiteral("totalAPayer"), du(eleve.first().value(QStringLiteral("tot_frais")))},
                   {QStringLiteral("totalPaye"), paye(QStringLiteral("FRSC"))}});
  const Rows catalogue = db.rawQuery(
      QStringLiteral(
          "SELECT code, nom, montant FROM fraisAutres WHERE idm = ? AND id_suc = ? AND status = 0"),
      {idm, idSuc});
  for (const Row& f : catalogue)
    lignes.append({{QStringLiteral("libelle"), enTexte::champ(f, "nom")},
                   {QStringLiteral("totalAPayer"), du(f.value(QStringLiteral("montant")))},
                   {QStringLiteral("totalPaye"), paye(enTexte::champ(f, "code"))}});
  return lignes;
}

// The counts and the list share one condition and the same arguments, so they speak of the same
// pupils. A pupil whose sex is neither M nor F is listed but not counted: a class of 20 can show
// 11 boys and 8 girls.
ListeClasse listeClasse(const QString& idm, const QString& idSuc, const QString& section,
                        const QString& classe, const QString& option) {
  auto& db = DatabaseService::instance();
  const QString condition = QStringLiteral(
      "FROM apprenants WHERE idm = ? AND id_suc = ? AND status = 0 AND section = ? AND classe = ? AND "
      "optiona = ?");
  const QVariantList args{idm, idSuc, section, classe, option};
  ListeClasse l;
  const auto compter = [&](const char* sexe) {
    // Each count adds its own last argument, so it works on a copy and leaves the common ones as
    // they were.
    QVariantList a = args;
    a << QString::fromLatin1(sexe);
    return db
        .rawQuery(QStringLiteral("SELECT COUNT(*) AS n ") + condition + QStringLiteral(" AND sexe = ?"), a)
        .value(0)
        .value(QStringLiteral("n"))
        .toInt();
  };
  l.garcons = compter("M");
  l.filles = compter("F");
  l.eleves = db.rawQuery(QStringLiteral("SELECT * ") + condition + QStringLiteral(" ORDER BY nom"), args);
  return l;
}

// Decides whether a pupil belongs in the recovery list. With 100 due and 40 paid, a minimum of
// "40" keeps the pupil and "50" does not, and the list of those who have not paid in full keeps
// them too. Someone who paid nothing on a fee due is in both that list and the list of those who
// paid nothing.
bool retenuRecouvrement(const QString& critere, double du, double paye) {
  // Whole cents keep the remainders of floating-point sums from deciding who has paid in full.
  const qint64 d = montants::centimes(du), p = montants::centimes(paye);
  if (std::any_of(critere.cbegin(), critere.cend(), [](QChar c) { return c.isDigit(); })) {
    // The minimum looks at the paid amount only, before the test on what is due, so a pupil who
    // owes nothing can be kept here. A text with a digit that does not read as a number sets the
    // minimum at 0.
    return p >= montants::centimes(lecteurNombre::lire(critere).value_or(0));
  }
  // A pupil who owes nothing is in none of the three lists; one who paid nothing has not paid it all.
  if (d <= 0) return false;
  // The three texts are compared letter for letter, so they must stay identical to the choices
  // offered.
  if (critere == QStringLiteral("Ceux qui ont payé la totalité")) return p >= d;
  if (critere == QStringLiteral("Ceux qui n ont pas payé la totalité")) return p < d;
  if (critere == QStringLiteral("Ceux qui n ont rien payé")) return p <= 0;
  return false;
}

// For the school fee both amounts come from the pupil's file and the year plays no part. For
// another fee the amount due is the catalogue's and the paid one is summed from that year's
// payments. Both ways yield rows with the same keys, which one filter then sorts out.
Recouvrement recouvrement(const QString& idm, const QString& idSuc, const QString& option,
                          const QString& section, const QString& classe, const QString& critere,
                          const QString& frais, const QString& annee) {
  auto& db = DatabaseService::instance();
  Recouvrement r;
  r.nomFrais = frais;
  const QString eleves = QStringLiteral(
      " FROM apprenants WHERE status = 0 AND idm = ? AND id_suc = ? AND section = ? AND classe = ? AND "
      "optiona = ? "
      "ORDER BY nom");
  const QVariantList args{idm, idSuc, section, classe, option};
  Rows lignes;
  if (frais == QLatin1String("FRSC")) {
    r.nomFrais = QStringLiteral("Frais Scolaire");
    lignes = db.rawQuery(
        QStringLiteral("SELECT code, nom, postnom, prenom, sexe, tel_tutaire, tot_frais, paye") + eleves,
        args);
  } else {
    double total = 0;
    QString devise;
    const Rows f = db.rawQuery(
        QStringLiteral("SELECT nom, montant, devise FROM fraisAutres WHERE code = ? LIMIT 1"), {frais});
    // A fee the catalogue does not hold keeps its code as its name and a total of 0; with nothing
    // due, only a minimum amount can then keep a pupil.
    if (!f.isEmpty()) {
      total = lecteurNombre::valeur(f.first().value(QStringLiteral("montant"))).value_or(0);
      r.nomFrais = f.first().value(QStringLiteral("nom")).toString();
      devise = enTexte::champ(f.first(), "devise").trimmed().toUpper();
    }
    // Settled before the payments are read, because their query filters on it.
    if (devise.isEmpty()) devise = contexteSecteurs::deviseTravail();
    lignes =
        db.rawQuery(QStringLiteral("SELECT code, nom, postnom, prenom, sexe, tel_tutaire") + eleves, args);
    // Every pupil's sum in one pass over the fee's payments of the year (no firm or branch, as the
    // report has always counted them): a query per pupil read the whole sales table each time. The due
    // amount is the catalogue's, so only payments in its currency (or none) set against it.
    QHash<QString, double> sommes;
    for (const Row& s :
         db.rawQuery(QStringLiteral("SELECT barcode, SUM(pv) AS s FROM ventes WHERE status = 0 AND "
                                    "id_categorie = ? AND operation = ? AND "
                                    "UPPER(TRIM(COALESCE(devise, ''))) IN (?, '') GROUP BY barcode"),
                     {frais, annee, devise}))
      sommes.insert(s.value(QStringLiteral("barcode")).toString(),
                    lecteurNombre::valeur(s.value(QStringLiteral("s"))).value_or(0));
    // A pupil absent from the sums has no matching payment and gets 0.
    for (Row& l : lignes) {
      l.insert(QStringLiteral("paye"), sommes.value(l.value(QStringLiteral("code")).toString(), 0));
      l.insert(QStringLiteral("tot_frais"), total);
    }
  }
  for (const Row& l : std::as_const(lignes))
    if (retenuRecouvrement(critere, lecteurNombre::valeur(l.value(QStringLiteral("tot_frais"))).value_or(0),
                           lecteurNombre::valeur(l.value(QStringLiteral("paye"))).value_or(0)))
      r.eleves.append(l);
  // The table's name goes into the SQL as it stands, so it must be a literal from the code; the
  // pupil class, section or option code is bound. A code not found gives an empty name.
  const auto nom = [&](const char* table, const QString& code) {
    return db
        .rawQuery(QStringLiteral("SELECT nom FROM ") + QLatin1String(table) +
                      QStringLiteral(" WHERE code = ? LIMIT 1"),
                  {code})
        .value(0)
        .value(QStringLiteral("nom"))
        .toString();
  };
  r.nomClasse = nom("classes", classe);
  r.nomSection = nom("sections", section);
  r.nomOption = nom("optionsEcole", option);
  return r;
}
}  // namespace registreLocal
