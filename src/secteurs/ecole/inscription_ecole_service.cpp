/*
 * Keeps one enrolment per pupil and school year, with its paid total and its scale of fees, in the
 * local database or on the server. Operations load firm, branch, mode and year from the
 * preferences through charger(), then take the local or the online way. Both build the row in
 * ligneEcrite, so what is kept and what is defaulted is the same on either side. Promotions run in
 * one local transaction, or are gathered as steps that envoyerPassage sends in a single call. The
 * scale is a JSON array in frais_detail, which the methods of the last part decode, merge,
 * discount and encode again.
 */
#include "secteurs/ecole/inscription_ecole_service.h"

#include <QDebug>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

#include "core/annee_scolaire.h"
#include "core/database_service.h"
#include "core/ecrivain_json.h"
#include "core/en_texte.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/iu_util.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/operation_unique.h"
#include "core/preferences_store.h"
#include "core/proprietaires.h"
#include "core/taches.h"
#include "sync/auto_sync_service.h"

// Code of the school fee itself. Its line is displayed whatever the pupil's class, and its net
// amount is copied to the pupil's tot_frais.
const QString InscriptionEcoleService::kFraisScolaire = QStringLiteral("FRSC");

namespace {
const QString kTableInscriptions = QStringLiteral("inscriptions_ecole");
// Preference that remembers that the tot_frais repair went through; under another name the repair
// would run once more.
const QString kBackfillTotFrais = QStringLiteral("backfill_totfrais_net_v1");
// What a discount adds to a scale line. Lifting it removes exactly these keys, so a new key
// written by poserRemise belongs here too.
const QStringList kClesRemise{QStringLiteral("plein"), QStringLiteral("remise_type"),
                              QStringLiteral("remise_val"), QStringLiteral("motif")};

// The pointer looks into the caller's list and is good only while that list lives unchanged. Null
// when no line has the code; the first one wins when several do.
const Row* ligneDuBareme(const Rows& bareme, const QString& code) {
  for (const Row& l : bareme)
    if (enTexte::champ(l, "code") == code) return &l;
  return nullptr;
}

// An index instead of a pointer, for callers that go on to replace or append lines; -1 when the
// code is absent.
int indexDuBareme(const Rows& bareme, const QString& code) {
  for (int i = 0; i < bareme.size(); ++i)
    if (enTexte::champ(bareme.at(i), "code") == code) return i;
  return -1;
}

// The pupil number of a promotion row: `matricule`, else `code`.
QString matriculeDePassage(const Row& eleve) {
  const QString m = enTexte::champ(eleve, "matricule");
  return m.isEmpty() ? enTexte::champ(eleve, "code") : m;
}

// The pupils a promotion or its undo moves: those with a registration number, each with it.
QList<std::pair<Row, QString>> elevesAvecMatricule(const Rows& eleves) {
  // The count a promotion returns and the total of its progress come from this list, so pupils
  // without a number appear in neither. A pupil given twice stays twice and is handled twice.
  QList<std::pair<Row, QString>> r;
  for (const Row& e : eleves)
    if (QString m = matriculeDePassage(e); !m.isEmpty()) r.append({e, m});
  return r;
}

// An existing row keeps what a write leaves empty.
void poserTexteInscription(Row& v, bool existant, const char* cle, const QString& valeur) {
  // A new row gets the key even with an empty value. On an existing row the key is left out of the
  // map, so the write does not mention that column; it follows that an empty text cannot be used
  // to erase a stored one.
  if (!existant || !valeur.isEmpty()) v.insert(QString::fromLatin1(cle), valeur);
}

// Each name serves both as a column of the local table and as a field of the server's form, so it
// has to be right for both.
QList<QPair<QString, QString>> filtresInscription(const InscriptionEcoleService::Filtre& f) {
  return {{QStringLiteral("annee_scolaire"), f.annee}, {QStringLiteral("classe"), f.classe},
          {QStringLiteral("section"), f.section},      {QStringLiteral("optiona"), f.optiona},
          {QStringLiteral("matricule"), f.matricule},  {QStringLiteral("statut"), f.statut}};
}

// GCC 12 destroys the temporaries of a conditional expression twice inside a coroutine: the choices
// between values are made in these plain functions.
QString choixInscription(bool condition, const QString& oui, const QString& non) {
  // Both values are computed before the call, unlike in a conditional expression, so neither may
  // rely on the condition.
  return condition ? oui : non;
}
QString ouInscription(const QString& valeur, const QString& defaut) {
  return valeur.isEmpty() ? defaut : valeur;
}
QString texteOuVide(const std::optional<Row>& r, const char* cle) {
  return r ? enTexte::champ(*r, cle) : QString();
}
// No enrolment and an enrolment without a scale give the same empty list.
Rows baremeDe(const std::optional<Row>& r) {
  return r ? InscriptionEcoleService::decoderBareme(enTexte::champ(*r, "frais_detail")) : Rows{};
}

// Sets the discount on the line from its full amount (a second one never compounds), or clears it.
void poserRemise(Row& l, const std::optional<QString>& type, double valeur, const QString& motif) {
  // plein is there only if an earlier discount left it; otherwise montant is still the full
  // amount. A line at 100 with 20 pct holds plein 100 and montant 80; changing it to 50 pct starts
  // from 100 again and gives 50, not 40.
  const double plein = EcoleDataService::_d(
      l.value(l.contains(QStringLiteral("plein")) ? QStringLiteral("plein") : QStringLiteral("montant")));
  // No type, or an empty one, lifts the discount: the full amount comes back before the keys that
  // remember it are removed.
  if (!type || type->isEmpty()) {
    l.insert(QStringLiteral("montant"), plein);
    for (const QString& cle : kClesRemise) l.remove(cle);
    return;
  }
  l.insert(QStringLiteral("plein"), plein);
  l.insert(QStringLiteral("remise_type"), *type);
  l.insert(QStringLiteral("remise_val"), valeur);
  l.insert(QStringLiteral("motif"), motif);
  // montant holds the net amount from here on, so those who read the scale have no discount to
  // work out.
  l.insert(QStringLiteral("montant"), InscriptionEcoleService::netApresRemise(*type, plein, valeur));
}

// GCC cannot keep a braced list in a coroutine's frame: the forms start here.
ChampsFormulaire formulaireInscription(const QString& action, const QString& idm, const QString& idSuc) {
  return {
      {QStringLiteral("action"), action}, {QStringLiteral("idm"), idm}, {QStringLiteral("id_suc"), idSuc}};
}

void champFormulaireInscription(ChampsFormulaire& c, const Row& champs) {
  for (auto it = champs.cbegin(); it != champs.cend(); ++it)
    c.append({it.key(), enTexte::valeur(it.value())});
}

// The server's upsert of a row built by ligneEcrite (its firm and branch are the form's).
ChampsFormulaire formulaireLigneInscription(Row v) {
  ChampsFormulaire f = formulaireInscription(QStringLiteral("upsert_inscription"), enTexte::champ(v, "idm"),
                                             enTexte::champ(v, "id_suc"));
  // Both already stand at the head of the form and would otherwise be sent twice. The row was
  // taken by value, so the caller's keeps them.
  v.remove(QStringLiteral("idm"));
  v.remove(QStringLiteral("id_suc"));
  champFormulaireInscription(f, v);
  return f;
}

// A withdrawal is an upsert with status 1, not a deletion. No iu goes with it: the year and the
// pupil number designate the row.
ChampsFormulaire formulaireRetraitInscription(const QString& idm, const QString& idSuc, const QString& annee,
                                              const QString& matricule) {
  ChampsFormulaire f = formulaireInscription(QStringLiteral("upsert_inscription"), idm, idSuc);
  f.append({QStringLiteral("matricule"), matricule});
  f.append({QStringLiteral("annee_scolaire"), annee});
  f.append({QStringLiteral("status"), QStringLiteral("1")});
  return f;
}
}  // namespace

namespace inscriptionEcoleService {
// The enrolments an online promotion reads before its one call, and the rows its steps leave.
class Lectures {
 public:
  // The service is held by reference across the waits, so it has to outlive this task.
  QCoro::Task<> charger(InscriptionEcoleService& s, QStringList annees);
  std::optional<Row> ligne(const QString& annee, const QString& matricule) const;
  // The row a step writes, built on what the earlier steps left.
  Row ecrire(const InscriptionEcoleService& s, const QString& annee, const QString& matricule,
             const QString& source, const InscriptionEcoleService::Champs& c);

 private:
  // Holds the rows as read, then as rewritten by ecrire, so ligne() gives the state after the last
  // step prepared.
  QHash<QString, Row> _lignes;  // by year and pupil number
};

QCoro::Task<> Lectures::charger(InscriptionEcoleService& s, QStringList annees) {
  // When both years are the same it is read once. A blank year must go, because getInscriptions
  // skips an empty filter and would bring back the enrolments of all years.
  annees.removeDuplicates();
  annees.removeAll(QString());
  for (const QString& annee : annees) {
    InscriptionEcoleService::Filtre f;
    f.annee = annee;
    const Rows lignes = co_await s.getInscriptions(f);
    // The first of a pupil's rows, as a look-up by its number gives.
    for (const Row& l : lignes) {
      const QString cle = annee + QLatin1Char('|') + enTexte::champ(l, "matricule");
      if (!_lignes.contains(cle)) _lignes.insert(cle, l);
    }
  }
}

std::optional<Row> Lectures::ligne(const QString& annee, const QString& matricule) const {
  const auto it = _lignes.constFind(annee + QLatin1Char('|') + matricule);
  if (it == _lignes.cend()) return std::nullopt;
  return *it;
}

Row Lectures::ecrire(const InscriptionEcoleService& s, const QString& annee, const QString& matricule,
                     const QString& source, const InscriptionEcoleService::Champs& c) {
  const std::optional<Row> existant = ligne(annee, matricule);
  const Row v = s.ligneEcrite(existant, annee, matricule, source, c);
  // A later step of the same call reads the row as this one leaves it.
  Row apres = existant.value_or(Row());
  for (auto it = v.cbegin(); it != v.cend(); ++it) apres.insert(it.key(), it.value());
  // Without this, a pupil listed twice with no row for the year would get a different iu in each
  // step; now the second step finds the first one's.
  _lignes.insert(annee + QLatin1Char('|') + matricule, apres);
  // Only the fields to write are returned for the form, while the map above received the complete
  // row, including texts that v leaves out because they were empty.
  return v;
}
}  // namespace inscriptionEcoleService

// Sends the prepared steps as one operation. Its footprint is a text that describes the request,
// so that the same request made again can be recognised under the same key.
QCoro::Task<> InscriptionEcoleService::envoyerPassage(QStringList empreinte, QList<ChampsFormulaire> etapes,
                                                      QList<ChampsFormulaire> autresEtapes) {
  // The caller's extra steps go after the enrolments, within the same call.
  etapes.append(autresEtapes);
  // Extra steps enter the footprint with all their fields, so two requests that differ only there
  // stay distinct. The enrolment steps are left out on purpose: a new row draws a fresh iu at each
  // attempt, and the text would then never be the same twice.
  for (const ChampsFormulaire& e : autresEtapes)
    for (const auto& [nom, valeur] : e) empreinte << nom + QLatin1Char('=') + valeur;
  const QString e = _idm + QLatin1Char('|') + _idSuc + QLatin1Char('|') + empreinte.join(QLatin1Char('|'));
  operationUnique::Appel a;
  a.chemin = EcoleDataService::kEndpoint;
  a.base = formulaireInscription(QStringLiteral("operation"), _idm, _idSuc);
  // The first element has to be the kind of operation, "passage" or "annulation", since it becomes
  // the prefix of the key; the list may not be empty.
  a.cle = empreinte.first() + QLatin1Char(':') + operationUnique::reprise(e, nouvelIu());
  a.empreinte = e;
  a.etapes = std::move(etapes);
  co_await operationUnique::envoyer(std::move(a));
  // Reached only if the send did not throw, so a failed operation is not reported as done.
  operationUnique::faite(e);
}

// Rereads everything at once and refreshes _ecole along with it, so that both services change
// firm, branch and mode together. Without a stored mode the value is "non", which means the local
// database.
void InscriptionEcoleService::refresh() {
  const PreferencesStore& p = PreferencesStore::instance();
  _idm = p.texte(QStringLiteral("idm"));
  _idSuc = p.texte(QStringLiteral("idsuc"));
  _mode = p.texte(QStringLiteral("internet_only"), QStringLiteral("non"));
  _annee = anneeScolaire::courante();
  _user = p.texte(QStringLiteral("nom"));
  _charge = true;
  _ecole.refresh();
}

// Loads once. A later change of firm, mode or year in the preferences goes unseen here until
// refresh() is called.
void InscriptionEcoleService::charger() {
  if (!_charge) refresh();
}

// Only the exact value "oui" selects the server. It loads the preferences first, so a method that
// begins with this test has no need to call charger() itself.
bool InscriptionEcoleService::online() {
  charger();
  return _mode == QLatin1String("oui");
}

QString InscriptionEcoleService::nouvelIu() const {
  // "INS" and the clock's last twelve digits in microseconds, with the house's random tail so that two
  // enrolments written in the same instant on this device never share it.
  const QString micros = QString::number(horloge::maintenant().toMSecsSinceEpoch() * 1000);
  // The clock is read in milliseconds, so the twelve digits end in 000: 1700000000123 ms gives
  // 1700000000123000, of which 000000123000 is kept. The nine digits that vary come round again
  // after about 11.6 days, so it is the tail from queueIu() that tells such numbers apart.
  return QStringLiteral("INS") + micros.right(12) + queueIu();
}

// Enrolments ---------------------------------------------------------------------------------------

QCoro::Task<Rows> InscriptionEcoleService::getInscriptions(Filtre f) {
  // Prepared once for both ways. A blank filter is skipped on either side, so a Filtre with
  // nothing in it asks for all the enrolments of the branch.
  const QList<QPair<QString, QString>> filtres = filtresInscription(f);
  if (online()) {
    ChampsFormulaire c = formulaireInscription(QStringLiteral("get_inscriptions"), _idm, _idSuc);
    for (const auto& filtre : filtres)
      if (!filtre.second.isEmpty()) c.append(filtre);
    const QJsonObject o = co_await _ecole.postRaw(std::move(c));
    Rows lignes;
    // A reply whose data is missing or is not an array reads as no enrolment, and entries that are
    // not objects are passed over.
    const QJsonValue data = o.value(QStringLiteral("data"));
    if (data.isArray())
      for (const QJsonValue& v : data.toArray())
        if (v.isObject()) lignes << v.toObject().toVariantMap();
    co_return lignes;
  }
  // Two columns with close names: status tells a live row (0) from a withdrawn one (1), while
  // statut holds the pupil's situation, such as "inscrit" or "promu". Withdrawn rows never come
  // out of this query.
  QString sql = QStringLiteral("SELECT * FROM inscriptions_ecole WHERE idm=? AND id_suc=? AND status='0'");
  QVariantList args{_idm, _idSuc};
  for (const auto& filtre : filtres) {
    if (filtre.second.isEmpty()) continue;
    // Only the column name goes into the text; the value is bound. Both are added in the same
    // pass, which keeps the arguments in the order of their question marks.
    sql += QStringLiteral(" AND %1=?").arg(filtre.first);
    args << filtre.second;
  }
  sql += QStringLiteral(" ORDER BY annee_scolaire DESC, nom_complet COLLATE NOCASE");
  // Awaited so that the database is there before the query; the result of the wait is not needed.
  co_await DatabaseService::instance().database();
  co_return DatabaseService::instance().rawQuery(sql, args);
}

// Both arguments should be filled in: a blank one is no filter at all, and the first row returned
// could then belong to another pupil or another year.
QCoro::Task<std::optional<Row>> InscriptionEcoleService::getInscription(QString annee, QString matricule) {
  Filtre f;
  f.annee = annee;
  f.matricule = matricule;
  const Rows l = co_await getInscriptions(f);
  if (l.isEmpty()) co_return std::nullopt;
  co_return l.first();
}

// Not a coroutine itself: it hands back the inner task. The filter is passed by value and so
// outlives this function. Locally the latest year comes first.
QCoro::Task<Rows> InscriptionEcoleService::getParcours(QString matricule) {
  Filtre f;
  f.matricule = matricule;
  return getInscriptions(f);
}

// Goes through the given executor, so inside a transaction it sees that transaction's own writes.
// It relies on _idm and _idSuc being loaded already. Should a pupil have several live rows for the
// year, the lowest id is chosen each time.
std::optional<Row> InscriptionEcoleService::inscriptionLocale(Executor& db, const QString& annee,
                                                              const QString& matricule) {
  const Rows l = db.rawQuery(
      QStringLiteral("SELECT * FROM inscriptions_ecole WHERE idm=? AND id_suc=? AND status='0' AND "
                     "annee_scolaire=? AND matricule=? ORDER BY id LIMIT 1"),
      {_idm, _idSuc, annee, matricule});
  if (l.isEmpty()) return std::nullopt;
  return l.first();
}

// Gives the columns to write, not the whole row. For an existing enrolment an optional that was
// not given is left out, and the stored value stays. For a new one the gaps are filled: statut
// "inscrit", type "reinscription", amounts at 0. Callers can therefore set just the paid amount or
// just the scale.
Row InscriptionEcoleService::ligneEcrite(const std::optional<Row>& existant, const QString& annee,
                                         const QString& matricule, const QString& source,
                                         const Champs& c) const {
  // An enrolment keeps its iu for life. A new number is drawn even when it is not used, since
  // arguments are evaluated before the call.
  const QString iu = ouInscription(texteOuVide(existant, "iu"), nouvelIu());
  Row v{{QStringLiteral("iu"), iu},
        {QStringLiteral("matricule"), matricule},
        {QStringLiteral("annee_scolaire"), annee},
        {QStringLiteral("user"), _user},
        {QStringLiteral("idm"), _idm},
        {QStringLiteral("id_suc"), _idSuc},
        {QStringLiteral("status"), QStringLiteral("0")}};
  const bool existe = existant.has_value();
  poserTexteInscription(v, existe, "nom_complet", c.nomComplet);
  poserTexteInscription(v, existe, "sexe", c.sexe);
  poserTexteInscription(v, existe, "classe", c.classe);
  poserTexteInscription(v, existe, "section", c.section);
  poserTexteInscription(v, existe, "optiona", c.optiona);
  if (existant) {
    const QString sourceExistante = enTexte::champ(*existant, "source");
    // The first source stays: a row created by "saisie" is still marked so after a payment has
    // written to it with "paiement". The new source serves only where none was stored.
    v.insert(QStringLiteral("source"), ouInscription(sourceExistante, source));
    if (c.statut) v.insert(QStringLiteral("statut"), *c.statut);
    if (c.typeInscription) v.insert(QStringLiteral("type_inscription"), *c.typeInscription);
    if (c.fraisTotal) v.insert(QStringLiteral("frais_total"), *c.fraisTotal);
    if (c.montantPaye) v.insert(QStringLiteral("montant_paye"), *c.montantPaye);
    if (c.devise) v.insert(QStringLiteral("devise"), *c.devise);
  } else {
    v.insert(QStringLiteral("source"), source);
    v.insert(QStringLiteral("statut"), c.statut.value_or(QStringLiteral("inscrit")));
    v.insert(QStringLiteral("type_inscription"), c.typeInscription.value_or(QStringLiteral("reinscription")));
    // Set at creation only, so later writes do not move the date of enrolment.
    v.insert(QStringLiteral("date_inscription"),
             horloge::maintenant().date().toString(formatsDate::kJourStocke));
    v.insert(QStringLiteral("frais_total"), c.fraisTotal.value_or(0.0));
    v.insert(QStringLiteral("montant_paye"), c.montantPaye.value_or(0.0));
    v.insert(QStringLiteral("devise"), c.devise.value_or(QString()));
    v.insert(QStringLiteral("observation"), QString());
  }
  // Common to both cases. When no scale is given the key is absent, so an existing scale is not
  // touched.
  if (c.fraisDetail) v.insert(QStringLiteral("frais_detail"), *c.fraisDetail);
  return v;
}

// Inserts or updates within the caller's executor and returns the iu. It neither loads the
// preferences nor checks for blank arguments: that is up to its callers.
QString InscriptionEcoleService::ecrireLocal(Executor& db, const QString& annee, const QString& matricule,
                                             const QString& source, const Champs& c) {
  // Lasts until the function returns, and so covers the look-up and the write. It needs its name:
  // an unnamed object would be destroyed at the end of this line.
  const proprietaires::Portee ecole(proprietaires::Proprietaire::ecole);
  // Nothing runs between this look-up and the write (no wait), so two writes for the same pupil and
  // year cannot both insert.
  const std::optional<Row> existant = inscriptionLocale(db, annee, matricule);
  Row v = ligneEcrite(existant, annee, matricule, source, c);
  // Set on insertion and on update alike; retirerLocal and appliquerBareme put the same value when
  // they change an enrolment.
  v.insert(QStringLiteral("etat"), QStringLiteral("no"));
  if (existant) {
    // By id and not by year and number, so that only the row just read is changed.
    db.update(kTableInscriptions, v, QStringLiteral("id=?"), {existant->value(QStringLiteral("id"))});
  } else {
    v.insert(QStringLiteral("id_enligne"), 0);
    v.insert(QStringLiteral("date_creation"), horloge::maintenant().toString(Qt::ISODateWithMs));
    db.insert(kTableInscriptions, v);
  }
  return v.value(QStringLiteral("iu")).toString();
}

// Returns the iu of the row, or an empty string, with nothing written, when the year or the number
// is blank. Everything is taken by value because the coroutine may resume after the caller's own
// variables are gone.
QCoro::Task<QString> InscriptionEcoleService::upsertInscription(QString annee, QString matricule,
                                                                QString source, Champs c) {
  charger();
  if (matricule.isEmpty() || annee.isEmpty()) co_return QString();
  if (!online()) {
    Executor* db = co_await DatabaseService::instance().database();
    co_return ecrireLocal(*db, annee, matricule, source, c);
  }
  const std::optional<Row> existant = co_await getInscription(annee, matricule);
  const Row v = ligneEcrite(existant, annee, matricule, source, c);
  co_await _ecole.postRaw(formulaireLigneInscription(v));
  co_return v.value(QStringLiteral("iu")).toString();
}

// Creates the current year's enrolment from the pupil's record, and leaves one that exists as it
// is. Nothing happens for a pupil without a code or while the year is blank; the literal word
// "annee" counts as no year.
QCoro::Task<> InscriptionEcoleService::assurerInscriptionCourante(Row apprenant) {
  charger();
  const QString code = enTexte::champ(apprenant, "code");
  if (_annee.isEmpty() || _annee == QLatin1String("annee") || code.isEmpty()) co_return;
  if (co_await getInscription(_annee, code)) co_return;
  QStringList noms{enTexte::champ(apprenant, "nom"), enTexte::champ(apprenant, "postnom"),
                   enTexte::champ(apprenant, "prenom")};
  // Missing parts are removed before joining, so a pupil without a middle part gets one space
  // between the two others and not two.
  noms.removeAll(QString());
  QString codeAnnee;
  try {
    const Rows annees = co_await _ecole.getAnnees();
    for (const Row& a : annees)
      if (enTexte::champ(a, "nom") == _annee) {
        codeAnnee = enTexte::champ(a, "code");
        break;
      }
  } catch (const std::exception&) {
    // Failing to read the years does not stop the enrolment: the year of entry is then compared by
    // name only.
    codeAnnee.clear();
  }
  const QString entree = enTexte::champ(apprenant, "annee_entree");
  // The year of entry may be stored as the year's name or as its code, hence the two comparisons.
  // The test for a blank comes first because codeAnnee may be blank too, and two blanks would
  // otherwise make the pupil a new one.
  const bool nouveau = !entree.isEmpty() && (entree == _annee || entree == codeAnnee);
  Champs c;
  c.nomComplet = noms.join(QLatin1Char(' '));
  c.sexe = enTexte::champ(apprenant, "sexe");
  c.classe = enTexte::champ(apprenant, "classe");
  c.section = enTexte::champ(apprenant, "section");
  c.optiona = enTexte::champ(apprenant, "optiona");
  c.statut = QStringLiteral("inscrit");
  c.typeInscription = choixInscription(nouveau, QStringLiteral("nouveau"), QStringLiteral("reinscription"));
  c.fraisTotal = EcoleDataService::_d(apprenant.value(QStringLiteral("tot_frais")));
  c.montantPaye = EcoleDataService::_d(apprenant.value(QStringLiteral("paye")));
  co_await upsertInscription(_annee, code, QStringLiteral("saisie"), c);
}

// totalPaye replaces the stored total and is not added to it. The currency is not given, so an
// existing row keeps its own.
QCoro::Task<> InscriptionEcoleService::majMontantPaye(QString annee, QString matricule, double totalPaye) {
  Champs c;
  c.montantPaye = totalPaye;
  co_await upsertInscription(annee, matricule, QStringLiteral("paiement"), c);
}

// The enrolment's own currency comes first, then the firm's, then the payment's. With none on the
// enrolment and " usd " for the firm, the answer is USD even if the payment was made in EUR.
QString InscriptionEcoleService::deviseDuPaye(const std::optional<Row>& inscription,
                                              const QString& devisePaiement) const {
  const QString propre = texteOuVide(inscription, "devise").trimmed().toUpper();
  if (!propre.isEmpty()) return propre;
  const QString firme = PreferencesStore::instance().texte(QStringLiteral("devise")).trimmed().toUpper();
  // A firm that names no currency: the total counts in the payment's own, never in none.
  return firme.isEmpty() ? devisePaiement.trimmed().toUpper() : firme;
}

// Adds up the payments of one year in one currency, without converting the others. The sum is made
// in whole cents so that decimal fractions do not drift. With USD wanted and USD for the firm,
// 10.10 USD, 5.20 with no currency and 30 EUR give 1010 + 520 = 1530 cents, so 15.30.
double InscriptionEcoleService::payeDansDevise(const Rows& paiements, const QString& annee,
                                               const QString& devise, const QString& deviseFirme) {
  const QString voulue = devise.trimmed().toUpper();
  const QString repli = deviseFirme.trimmed().toUpper();
  qint64 centimes = 0;
  for (const Row& p : paiements) {
    // A payment that carries no status counts as live; only a status other than 0 excludes it.
    const QVariant st = p.value(QStringLiteral("status"));
    if (!st.isNull() && enTexte::champ(p, "status") != QLatin1String("0")) continue;
    // For a pupil's payment, operation holds the school year.
    if (enTexte::champ(p, "operation") != annee) continue;
    QString d = enTexte::champ(p, "devise").trimmed().toUpper();
    if (d.isEmpty()) d = repli;
    if (d != voulue) continue;
    centimes += montants::centimes(EcoleDataService::_d(p.value(QStringLiteral("pv"))));
  }
  return double(centimes) / 100.0;
}

// Recomputes the total from the stored payments instead of adding the last one, so running it
// twice gives the same result. It has no wait in it and uses the given executor, so it can take
// part in the transaction that records a payment.
void InscriptionEcoleService::recalculerPayeLocal(Executor& db, const QString& annee,
                                                  const QString& matricule, const QString& devisePaiement) {
  charger();
  if (annee.isEmpty() || matricule.isEmpty()) return;
  // In ventes the pupil number is held in barcode. The year and status are read as well because
  // payeDansDevise does the sorting.
  const Rows paiements = db.rawQuery(
      QStringLiteral(
          "SELECT pv, devise, operation, status FROM ventes WHERE idm=? AND id_suc=? AND barcode=?"),
      {_idm, _idSuc, matricule});
  Champs c;
  // The currency is settled before the sum, which counts only payments made in it. Both are then
  // written together, so the total is never stored under another unit.
  c.devise = deviseDuPaye(inscriptionLocale(db, annee, matricule), devisePaiement);
  c.montantPaye = payeDansDevise(paiements, annee, *c.devise,
                                 PreferencesStore::instance().texte(QStringLiteral("devise")));
  ecrireLocal(db, annee, matricule, QStringLiteral("paiement"), c);
}

// Online the payments and the enrolment come from the server, but the currency and the total are
// worked out by the same two functions as in recalculerPayeLocal.
QCoro::Task<> InscriptionEcoleService::recalculerPaye(QString annee, QString matricule,
                                                      QString devisePaiement) {
  charger();
  if (!online()) {
    Executor* db = co_await DatabaseService::instance().database();
    recalculerPayeLocal(*db, annee, matricule, devisePaiement);
    co_return;
  }
  const Rows paiements = co_await _ecole.getPaiementsEleve(matricule);
  const std::optional<Row> ins = co_await getInscription(annee, matricule);
  Champs c;
  c.devise = deviseDuPaye(ins, devisePaiement);
  c.montantPaye = payeDansDevise(paiements, annee, *c.devise,
                                 PreferencesStore::instance().texte(QStringLiteral("devise")));
  co_await upsertInscription(annee, matricule, QStringLiteral("paiement"), c);
}

QCoro::Task<> InscriptionEcoleService::deleteInscription(QString annee, QString matricule) {
  charger();
  if (annee.isEmpty() || matricule.isEmpty()) co_return;
  if (online()) {
    co_await _ecole.postRaw(formulaireRetraitInscription(_idm, _idSuc, annee, matricule));
    co_return;
  }
  Executor* db = co_await DatabaseService::instance().database();
  retirerLocal(*db, annee, matricule);
}

// Marks the enrolment as withdrawn and keeps the row. All rows of that pupil and year are marked,
// duplicates included. A later ecrireLocal no longer finds them and inserts a new row. The
// preferences must be loaded beforehand.
void InscriptionEcoleService::retirerLocal(Executor& db, const QString& annee,
                                           const QString& matricule) const {
  const proprietaires::Portee ecole(proprietaires::Proprietaire::ecole);
  db.update(kTableInscriptions,
            {{QStringLiteral("status"), QStringLiteral("1")}, {QStringLiteral("etat"), QStringLiteral("no")}},
            QStringLiteral("idm=? AND id_suc=? AND matricule=? AND annee_scolaire=?"),
            {_idm, _idSuc, matricule, annee});
}

namespace {
using ChampsPassage = InscriptionEcoleService::Champs;

// The decision becomes the statut of the year being left. Amounts and scale are not set, so
// ligneEcrite leaves those already stored alone.
ChampsPassage departDePassage(const Row& e, const QString& decision) {
  ChampsPassage depart;
  depart.nomComplet = enTexte::champ(e, "nom_complet");
  depart.classe = enTexte::champ(e, "classe");
  depart.section = enTexte::champ(e, "section");
  depart.optiona = enTexte::champ(e, "optiona");
  depart.statut = decision;
  return depart;
}

// Only promoted and repeating pupils get a row in the next year. Any other decision, or a blank
// next year, just closes the current one.
bool passageContinue(const QString& decision, const QString& anneeArrivee) {
  return (decision == QLatin1String("promu") || decision == QLatin1String("redoublant")) &&
         !anneeArrivee.isEmpty();
}

// The next year's enrolment; its scale is given by the caller, who read the stored one.
ChampsPassage arriveeDePassage(const Row& e, const ChampsPassage& depart, const QString& decision,
                               const QString& classeArrivee, const QString& sectionArrivee,
                               const QString& optionArrivee) {
  ChampsPassage arrivee;
  const bool promu = decision == QLatin1String("promu");
  // Only a promoted pupil takes the new class. From 3A with 4A as classeArrivee, "promu" gives 4A
  // and "redoublant" stays in 3A. The section and the option, in contrast, follow the values given
  // for both, and fall back on the old ones when blank.
  arrivee.classe = choixInscription(promu && !classeArrivee.isEmpty(), classeArrivee, depart.classe);
  arrivee.section = ouInscription(sectionArrivee, depart.section);
  arrivee.optiona = ouInscription(optionArrivee, depart.optiona);
  arrivee.nomComplet = depart.nomComplet;
  arrivee.sexe = enTexte::champ(e, "sexe");
  arrivee.statut = QStringLiteral("inscrit");
  arrivee.typeInscription = QStringLiteral("reinscription");
  return arrivee;
}

// Class, section and option are taken from the given row, which must therefore describe the pupil
// as before the promotion; the statut goes back to "inscrit".
ChampsPassage retourDePassage(const Row& e) {
  ChampsPassage c;
  c.nomComplet = enTexte::champ(e, "nom_complet");
  c.classe = enTexte::champ(e, "classe");
  c.section = enTexte::champ(e, "section");
  c.optiona = enTexte::champ(e, "optiona");
  c.statut = QStringLiteral("inscrit");
  return c;
}
}  // namespace

// Writes the year being left, then the next one, pupil by pupil. It opens no transaction: the
// caller's executor decides whether the class moves as a whole. It returns pupils and not rows, so
// 25 promoted pupils mean 50 rows written and 25 returned.
int InscriptionEcoleService::passageClasseLocal(Executor& db, const QString& anneeArrivee,
                                                const QString& anneeDepart, const QString& classeArrivee,
                                                const Rows& eleves, const Rows& lignesFrais,
                                                const QString& optionArrivee, const QString& sectionArrivee,
                                                const QString& decision, const Progression& progression) {
  charger();
  const auto liste = elevesAvecMatricule(eleves);
  for (int i = 0; i < liste.size(); ++i) {
    const auto& [e, matricule] = liste.at(i);
    // Counts from 1 and is called before the pupil's writes.
    if (progression) progression(i + 1, int(liste.size()));
    const Champs depart = departDePassage(e, decision);
    ecrireLocal(db, anneeDepart, matricule, QStringLiteral("passage"), depart);
    if (passageContinue(decision, anneeArrivee)) {
      Champs arrivee = arriveeDePassage(e, depart, decision, classeArrivee, sectionArrivee, optionArrivee);
      // The fees given replace the stored lines with the same code, and other lines of the next
      // year's scale stay. With no fees given, fraisDetail is left unset and the scale is not
      // touched.
      if (!lignesFrais.isEmpty())
        arrivee.fraisDetail = encoderBareme(
            fusionnerBareme(baremeDe(inscriptionLocale(db, anneeArrivee, matricule)), lignesFrais, true));
      ecrireLocal(db, anneeArrivee, matricule, QStringLiteral("passage"), arrivee);
    }
  }
  return int(liste.size());
}

// Both ways apply the same rules to the same rows; they differ in when the writes happen.
// autresEtapes goes only with the online call, so a local caller has its other changes to make
// itself.
QCoro::Task<int> InscriptionEcoleService::passageClasse(QString anneeArrivee, QString anneeDepart,
                                                        QString classeArrivee, Rows eleves, Rows lignesFrais,
                                                        QString optionArrivee, QString sectionArrivee,
                                                        QString decision, Progression progression,
                                                        QList<ChampsFormulaire> autresEtapes) {
  if (!online()) {
    // One class at once or not at all: a promotion cut halfway would leave pupils in two years.
    co_await DatabaseService::instance().database();
    // The function runs to its end inside this call, with no wait, so the parameters captured by
    // reference are still there.
    co_return DatabaseService::instance().transaction([&](Executor& tx) {
      return passageClasseLocal(tx, anneeArrivee, anneeDepart, classeArrivee, eleves, lignesFrais,
                                optionArrivee, sectionArrivee, decision, progression);
    });
  }
  const auto liste = elevesAvecMatricule(eleves);
  // With no pupil to move nothing is sent, not even the extra steps.
  if (liste.isEmpty()) co_return 0;
  // Every enrolment read first, then written in one call: a promotion cut on the way moves nobody.
  inscriptionEcoleService::Lectures lues;
  co_await lues.charger(*this, QStringList() << anneeDepart << anneeArrivee);
  QList<ChampsFormulaire> etapes;
  for (int i = 0; i < liste.size(); ++i) {
    const auto& [e, matricule] = liste.at(i);
    // Online this counts the steps being prepared: the total is reached before the single call
    // goes out.
    if (progression) progression(i + 1, int(liste.size()));
    const Champs depart = departDePassage(e, decision);
    etapes << formulaireLigneInscription(
        lues.ecrire(*this, anneeDepart, matricule, QStringLiteral("passage"), depart));
    if (passageContinue(decision, anneeArrivee)) {
      Champs arrivee = arriveeDePassage(e, depart, decision, classeArrivee, sectionArrivee, optionArrivee);
      if (!lignesFrais.isEmpty())
        arrivee.fraisDetail =
            encoderBareme(fusionnerBareme(baremeDe(lues.ligne(anneeArrivee, matricule)), lignesFrais, true));
      etapes << formulaireLigneInscription(
          lues.ecrire(*this, anneeArrivee, matricule, QStringLiteral("passage"), arrivee));
    }
  }
  // Not a braced list: GCC 12 cannot keep its array in a coroutine frame.
  QStringList empreinte;
  // All that was chosen for the promotion, then the pupil numbers in the order of the list. The
  // same request gives the same text again, while another class, decision or scale gives a
  // different one.
  empreinte << QStringLiteral("passage") << anneeDepart << anneeArrivee << classeArrivee << sectionArrivee
            << optionArrivee << decision << encoderBareme(lignesFrais);
  for (const auto& eleve : liste) empreinte << eleve.second;
  co_await envoyerPassage(empreinte, std::move(etapes), std::move(autresEtapes));
  co_return int(liste.size());
}

int InscriptionEcoleService::annulerPassageLocal(Executor& db, const QString& anneeArrivee,
                                                 const QString& anneeDepart, const Rows& eleves,
                                                 const Progression& progression) {
  charger();
  const auto liste = elevesAvecMatricule(eleves);
  for (int i = 0; i < liste.size(); ++i) {
    const auto& [e, matricule] = liste.at(i);
    if (progression) progression(i + 1, int(liste.size()));
    // With the same year on both sides, the row to restore would be withdrawn just before:
    // ecrireLocal would no longer find it and would insert a new one without its amounts. With a
    // blank next year there is nothing to withdraw.
    if (!anneeArrivee.isEmpty() && anneeArrivee != anneeDepart) retirerLocal(db, anneeArrivee, matricule);
    ecrireLocal(db, anneeDepart, matricule, QStringLiteral("annulation"), retourDePassage(e));
  }
  return int(liste.size());
}

// Withdraws each pupil from the next year and puts the year left back to "inscrit", in one
// transaction or one call, so that no pupil is left between the two.
QCoro::Task<int> InscriptionEcoleService::annulerPassage(QString anneeArrivee, QString anneeDepart,
                                                         Rows eleves, Progression progression,
                                                         QList<ChampsFormulaire> autresEtapes) {
  if (!online()) {
    co_await DatabaseService::instance().database();
    co_return DatabaseService::instance().transaction([&](Executor& tx) {
      return annulerPassageLocal(tx, anneeArrivee, anneeDepart, eleves, progression);
    });
  }
  const auto liste = elevesAvecMatricule(eleves);
  if (liste.isEmpty()) co_return 0;
  inscriptionEcoleService::Lectures lues;
  // Only the year to restore has to be read: a withdrawal needs no more than the year and the
  // pupil number.
  co_await lues.charger(*this, QStringList(anneeDepart));
  QList<ChampsFormulaire> etapes;
  for (int i = 0; i < liste.size(); ++i) {
    const auto& [e, matricule] = liste.at(i);
    if (progression) progression(i + 1, int(liste.size()));
    if (!anneeArrivee.isEmpty() && anneeArrivee != anneeDepart)
      etapes << formulaireRetraitInscription(_idm, _idSuc, anneeArrivee, matricule);
    etapes << formulaireLigneInscription(
        lues.ecrire(*this, anneeDepart, matricule, QStringLiteral("annulation"), retourDePassage(e)));
  }
  QStringList empreinte;
  // The first word keeps this apart from the promotion of the same pupils between the same years.
  empreinte << QStringLiteral("annulation") << anneeDepart << anneeArrivee;
  for (const auto& eleve : liste) empreinte << eleve.second;
  co_await envoyerPassage(empreinte, std::move(etapes), std::move(autresEtapes));
  co_return int(liste.size());
}

// Scales -------------------------------------------------------------------------------------------

Rows InscriptionEcoleService::decoderBareme(const QString& texte) {
  const QString t = texte.trimmed();
  if (t.isEmpty() || t == QLatin1String("no")) return {};
  QJsonParseError erreur{};
  const QJsonDocument doc = QJsonDocument::fromJson(t.toUtf8(), &erreur);
  if (erreur.error != QJsonParseError::NoError || !doc.isArray()) return {};
  Rows lignes;
  for (const QJsonValue& v : doc.array())
    if (v.isObject()) lignes << v.toObject().toVariantMap();
  return lignes;
}

// Writes the known keys in a fixed order, amounts as numbers and the rest as text, so equal scales
// give equal text. passageClasse counts on this when it puts the scale in its footprint.
QString InscriptionEcoleService::encoderBareme(const Rows& lignes) {
  static const QStringList kOrdre{QStringLiteral("code"),       QStringLiteral("libelle"),
                                  QStringLiteral("montant"),    QStringLiteral("devise"),
                                  QStringLiteral("plein"),      QStringLiteral("remise_type"),
                                  QStringLiteral("remise_val"), QStringLiteral("motif")};
  static const QSet<QString> kNombres{QStringLiteral("montant"), QStringLiteral("plein"),
                                      QStringLiteral("remise_val")};
  EcrivainJson j;
  j.debutTableau();
  for (const Row& l : lignes) {
    j.debutObjet();
    for (int i = 0; i < kOrdre.size(); ++i) {
      const QString& cle = kOrdre.at(i);
      // The first four keys are always written; the discount's only with it.
      if (i >= 4 && !l.contains(cle)) continue;
      if (kNombres.contains(cle))
        j.cle(cle).reel(EcoleDataService::_d(l.value(cle)));
      else
        j.cle(cle).chaine(enTexte::champ(l, cle.toLatin1().constData()));
    }
    // Keys unknown here are written after the others, so that decoding and encoding a scale again
    // does not lose them.
    for (auto it = l.cbegin(); it != l.cend(); ++it)
      if (!kOrdre.contains(it.key())) j.membre(it.key(), it.value());
    j.finObjet();
  }
  j.finTableau();
  return QString::fromUtf8(j.texte());
}

// No value means that the scale has no such line, while 0 is a real amount, as after a "gratuit"
// discount. backfillTotFraisNet depends on the difference.
std::optional<double> InscriptionEcoleService::netDansBareme(const Rows& bareme, const QString& code) {
  const Row* l = ligneDuBareme(bareme, code);
  if (!l) return std::nullopt;
  return EcoleDataService::_d(l->value(QStringLiteral("montant")));
}

// Empty both when the line is missing and when it names no currency.
QString InscriptionEcoleService::deviseDansBareme(const Rows& bareme, const QString& code) {
  const Row* l = ligneDuBareme(bareme, code);
  return l ? enTexte::champ(*l, "devise").trimmed().toUpper() : QString();
}

// Merges by code and keeps the stored order. With A 100 and B 50 stored, adding B 60 and C 30
// gives A 100, B 50, C 30 without ecraser, and A 100, B 60, C 30 with it. If the stored scale
// repeats a code, its last line wins, at the place of the first.
Rows InscriptionEcoleService::fusionnerBareme(const Rows& stockees, const Rows& ajoutees, bool ecraser) {
  Rows resultat;
  for (const Row& l : stockees) {
    const int i = indexDuBareme(resultat, enTexte::champ(l, "code"));
    if (i >= 0)
      resultat[i] = l;
    else
      resultat << l;
  }
  for (const Row& l : ajoutees) {
    const QString code = enTexte::champ(l, "code");
    // An added line without a code could not be found again by the look-ups, so it is not taken.
    if (code.isEmpty()) continue;
    const int i = indexDuBareme(resultat, code);
    if (i < 0)
      resultat << l;
    else if (ecraser)
      resultat[i] = l;
  }
  return resultat;
}

// An enrolment or a fee may name a class by its code or by its name; this gathers the spellings
// that mean the same one. If the class C3 is named "3e A", then "3E a" gives "3E a", "C3" and "3e
// A".
QCoro::Task<QSet<QString>> InscriptionEcoleService::aliasClasse(QString classe) {
  const QString v = classe.trimmed();
  if (v.isEmpty()) co_return QSet<QString>();
  QSet<QString> alias{v};
  try {
    const Rows classes = co_await _ecole.getClasses();
    for (const Row& c : classes) {
      const QString code = enTexte::champ(c, "code").trimmed();
      const QString nom = enTexte::champ(c, "nom").trimmed();
      // Codes must match exactly, names whatever their case.
      if (code != v && nom.compare(v, Qt::CaseInsensitive) != 0) continue;
      if (!code.isEmpty()) alias << code;
      if (!nom.isEmpty()) alias << nom;
    }
  } catch (const std::exception& e) {
    // The set still holds the spelling received, so fees that use that one go on matching.
    qWarning().noquote() << QStringLiteral("Classes illisibles : ") + texteErreur(e);
  }
  co_return alias;
}

// The audience is checked first, then the class. With portee_classes at "C3, C4", a pupil whose
// class is "3e A" is concerned if the alias set contains C3. The entries are trimmed, but their
// case counts.
bool InscriptionEcoleService::fraisConcerne(const Row& frais, const QSet<QString>& alias,
                                            const QString& classe, bool nouveau, bool strict) {
  const QString cible = enTexte::champ(frais, "public_cible").trimmed().toLower();
  if (cible == QLatin1String("nouveaux") && !nouveau) return false;
  if (cible == QLatin1String("anciens") && nouveau) return false;
  const QString portee = enTexte::champ(frais, "portee_classes").trimmed();
  // No class listed means that the fee is for all of them.
  if (portee.isEmpty()) return true;
  const QString c = classe.trimmed();
  // The pupil's class is unknown, so the list cannot be checked: the fee is kept, unless strict
  // asks for a sure match.
  if (c.isEmpty() || c.compare(QLatin1String("no"), Qt::CaseInsensitive) == 0) return !strict;
  QStringList entrees;
  for (const QString& e : portee.split(QLatin1Char(',')))
    if (!e.trimmed().isEmpty()) entrees << e.trimmed();
  // A list made only of commas and spaces restricts nothing, like a blank one.
  if (entrees.isEmpty()) return true;
  for (const QString& e : entrees)
    if (e == c || alias.contains(e)) return true;
  return false;
}

// Chooses what to show and changes no line. Apart from the school fee, a line is kept if something
// was paid on it or if its fee concerns the pupil.
Rows InscriptionEcoleService::filtrerBaremeAffichage(const Rows& bareme, const QSet<QString>& alias,
                                                     const QString& classe, const Rows& catalogue,
                                                     bool nouveau, const QMap<QString, double>& payes,
                                                     bool strict) {
  Rows montrees;
  for (const Row& l : bareme) {
    const QString code = enTexte::champ(l, "code");
    if (code.isEmpty()) continue;
    // A line with a payment stays even when the fee no longer applies, otherwise the money
    // received would vanish from the display. For a code without payment the map gives 0.
    bool montrer = code == kFraisScolaire || montants::centimes(payes.value(code)) > 0;
    if (!montrer) {
      const Row* frais = ligneDuBareme(catalogue, code);
      // A code that is no longer in the catalogue has no rules to check, so only the strict view
      // hides it.
      montrer = frais ? fraisConcerne(*frais, alias, classe, nouveau, strict) : !strict;
    }
    if (montrer) montrees << l;
  }
  return montrees;
}

// Returns the scale of one enrolment and, for the current year, completes it with the catalogue's
// fees that it lacks and stores the result. Reading can therefore write. Without a catalogue
// nothing is added.
QCoro::Task<Rows> InscriptionEcoleService::baremeAnnee(QString annee, std::optional<Rows> catalogue,
                                                       QString matricule, double fraisPropre) {
  charger();
  const std::optional<Row> ins = co_await getInscription(annee, matricule);
  const Rows stockees = baremeDe(ins);
  // Past years are read as they were frozen.
  if (annee != _annee || !catalogue) co_return stockees;
  const QSet<QString> alias = co_await aliasClasse(texteOuVide(ins, "classe"));
  // Without overwriting, the lines already stored keep their amounts and discounts even if the
  // catalogue has changed since.
  const Rows fusion = fusionnerBareme(stockees, candidatsBareme(ins, *catalogue, alias, fraisPropre), false);
  // This merge only appends, so as long as the stored codes are distinct a change of size means
  // that there are new lines to save. Without an enrolment the scale is returned but not stored,
  // so that reading does not create one.
  if (fusion.size() != stockees.size() && ins) {
    Champs c;
    c.fraisDetail = encoderBareme(fusion);
    co_await upsertInscription(annee, matricule, enTexte::champ(*ins, "source"), c);
  }
  co_return fusion;
}

// The fees that ought to be in the scale. The pupil's own school fee goes first: both callers
// merge without overwriting, so it wins over a catalogue line with the same code. A pupil without
// an enrolment counts as a former one with no known class.
Rows InscriptionEcoleService::candidatsBareme(const std::optional<Row>& ins, const Rows& catalogue,
                                              const QSet<QString>& alias, double fraisPropre) {
  const QString classe = texteOuVide(ins, "classe");
  const bool nouveau = ins && enTexte::champ(*ins, "type_inscription") == QLatin1String("nouveau");
  Rows candidats;
  if (montants::centimes(fraisPropre) > 0)
    candidats << Row{{QStringLiteral("code"), kFraisScolaire},
                     {QStringLiteral("libelle"), QStringLiteral("Frais scolaire")},
                     {QStringLiteral("montant"), fraisPropre},
                     {QStringLiteral("devise"), texteOuVide(ins, "devise")}};
  for (const Row& f : catalogue) {
    if (!fraisConcerne(f, alias, classe, nouveau)) continue;
    candidats << Row{{QStringLiteral("code"), enTexte::champ(f, "code")},
                     {QStringLiteral("libelle"), enTexte::champ(f, "nom")},
                     {QStringLiteral("montant"), EcoleDataService::_d(f.value(QStringLiteral("montant")))},
                     {QStringLiteral("devise"), enTexte::champ(f, "devise")}};
  }
  return candidats;
}

// Completes the scales of many enrolments in the returned rows only; unlike baremeAnnee it stores
// nothing. Another year than the current one comes back unchanged.
QCoro::Task<Rows> InscriptionEcoleService::baremesComplets(QString annee, Rows inscriptions, Rows catalogue) {
  charger();
  if (annee != _annee) co_return inscriptions;
  QHash<QString, QSet<QString>> alias;
  for (Row& i : inscriptions) {
    const QString classe = enTexte::champ(i, "classe");
    // The classes are looked up once per distinct class, not once per pupil. Testing for the key
    // also covers a blank class, whose set is empty.
    if (!alias.contains(classe)) {
      const QSet<QString> a = co_await aliasClasse(classe);
      alias.insert(classe, a);
    }
    const std::optional<Row> ins = i;
    const Rows fusion =
        fusionnerBareme(baremeDe(ins),
                        candidatsBareme(ins, catalogue, alias.value(classe),
                                        EcoleDataService::_d(i.value(QStringLiteral("frais_total")))),
                        false);
    i.insert(QStringLiteral("frais_detail"), encoderBareme(fusion));
  }
  co_return inscriptions;
}

// Empty when the line has no discount or one of an unknown type.
QString InscriptionEcoleService::libelleRemise(const Row& ligne) {
  const QString type = enTexte::champ(ligne, "remise_type");
  const double v = EcoleDataService::_d(ligne.value(QStringLiteral("remise_val")));
  if (type == QLatin1String("gratuit")) return QStringLiteral("Gratuité");
  // A whole percentage is written without decimals, another with one: 25 gives "Bourse 25 %" and
  // 12.5 gives "Bourse 12.5 %".
  if (type == QLatin1String("pct"))
    return QStringLiteral("Bourse ") + QString::number(v, 'f', v == std::floor(v) ? 0 : 1) +
           QStringLiteral(" %");
  if (type == QLatin1String("montant"))
    return QStringLiteral("Réduction ") + montants::formatMontant(v, enTexte::champ(ligne, "devise"));
  return {};
}

// The percentage is held between 0 and 100; an unknown type leaves the full amount. The result is
// rounded to the cent.
double InscriptionEcoleService::netApresRemise(const QString& type, double plein, double valeur) {
  double net = plein;
  if (type == QLatin1String("gratuit"))
    net = 0;
  else if (type == QLatin1String("pct"))
    net = plein * (1 - std::clamp(valeur, 0.0, 100.0) / 100);
  else if (type == QLatin1String("montant"))
    net = plein - valeur;
  // A reduction larger than the price, such as 80 on 50, gives 0 and not a debt. Written as a
  // negation so that a value that is not a number ends here too.
  if (!(net > 0)) return 0;
  // The nearest cent of the exact binary value, a tie going up: p + e is exactly net × 100.
  const double p = net * 100;
  // What the product above lost to rounding. The double nearest 2.675 is slightly below it, yet
  // multiplied by 100 it rounds to exactly 267.5; e is then about -0.00000000000002.
  const double e = std::fma(net, 100, -p);
  const double entier = std::floor(p);
  // Comparing the fraction with one half before adding e keeps that tiny term from being lost. For
  // 2.675 the sum is negative, so the result is 2.67; for 0.125, which is exact, it is 0 and the
  // result is 0.13.
  const bool versLeHaut = ((p - entier) - 0.5) + e >= 0;
  return (entier + (versLeHaut ? 1 : 0)) / 100;
}

// Returns the scale as stored after the change, or no value when the pupil has no enrolment for
// the year or the code is not in the scale; nothing is written in those cases.
QCoro::Task<std::optional<Rows>> InscriptionEcoleService::appliquerRemiseLigne(
    QString annee, Rows lignesAffichees, QString code, QString matricule, QString motif, double valeur,
    std::optional<QString> type) {
  charger();
  const std::optional<Row> ins = co_await getInscription(annee, matricule);
  if (!ins) co_return std::nullopt;
  Rows lignes = decoderBareme(enTexte::champ(*ins, "frais_detail"));
  // With no stored scale the lines on screen serve as the base, and all of them are stored with
  // the discount, not just the one changed.
  if (lignes.isEmpty()) lignes = lignesAffichees;
  const int i = indexDuBareme(lignes, code);
  if (i < 0) co_return std::nullopt;
  poserRemise(lignes[i], type, valeur, motif);
  const double net = EcoleDataService::_d(lignes.at(i).value(QStringLiteral("montant")));
  const QString sourceExistante = enTexte::champ(*ins, "source");
  Champs c;
  c.fraisDetail = encoderBareme(lignes);
  co_await upsertInscription(annee, matricule, ouInscription(sourceExistante, QStringLiteral("remise")), c);
  // tot_frais is the current year's own fee: a discount on a past year leaves it alone.
  if (code == kFraisScolaire && annee == _annee) {
    // The discount is already stored by now, so a failure here is logged and the new lines are
    // still returned.
    try {
      if (online()) {
        Row changement;
        changement.insert(QStringLiteral("tot_frais"), net);
        co_await _ecole.updateApprenantOnline(matricule, changement);
      } else {
        DatabaseService::instance().update(QStringLiteral("apprenants"), {{QStringLiteral("tot_frais"), net}},
                                           QStringLiteral("code=? AND idm=? AND id_suc=?"),
                                           {matricule, _idm, _idSuc});
      }
    } catch (const std::exception& e) {
      qWarning().noquote() << QStringLiteral("tot_frais non mis à jour : ") + texteErreur(e);
    }
  }
  if (!online()) {
    OptionsSync o;
    o.force = true;
    // Started and not awaited: the lines come back without waiting for the synchronisation to end.
    lancerTache(AutoSyncService::instance().syncNow(o), QStringLiteral("remise"));
  }
  co_return lignes;
}

// Gives one scale to the enrolments of a year, or of one class when classe is filled in, and
// returns how many were changed. The whole scale is replaced and not merged, so with ecraser the
// discounts stored in the old ones go too.
QCoro::Task<int> InscriptionEcoleService::appliquerBareme(QString annee, QString classe, bool ecraser,
                                                          Rows lignes) {
  charger();
  if (annee.isEmpty()) co_return 0;
  const QString json = encoderBareme(lignes);
  if (online()) {
    ChampsFormulaire f = formulaireInscription(QStringLiteral("apply_bareme"), _idm, _idSuc);
    f.append({QStringLiteral("annee_scolaire"), annee});
    f.append({QStringLiteral("classe"), classe});
    f.append({QStringLiteral("frais_detail"), json});
    f.append(
        {QStringLiteral("ecraser"), choixInscription(ecraser, QStringLiteral("1"), QStringLiteral("0"))});
    const QJsonObject o = co_await _ecole.postRaw(std::move(f));
    // A count that is missing or unreadable in the reply is returned as 0.
    co_return int(lecteurNombre::lireEntier(serveur::texte(o.value(QStringLiteral("touches")))).value_or(0));
  }
  QString sql = QStringLiteral(
      "UPDATE inscriptions_ecole SET frais_detail=?, etat='no' WHERE idm=? AND id_suc=? AND annee_scolaire=? "
      "AND "
      "status='0'");
  QVariantList args{json, _idm, _idSuc, annee};
  if (!classe.isEmpty()) {
    sql += QStringLiteral(" AND classe=?");
    args << classe;
  }
  // Limits the update to enrolments without a scale. These are the blank forms that decoderBareme
  // also reads as empty, "no" among them.
  if (!ecraser) sql += QStringLiteral(" AND (frais_detail IS NULL OR frais_detail='' OR frais_detail='no')");
  co_await DatabaseService::instance().database();
  // Created after the wait, so that it is not held while the coroutine is suspended and other work
  // runs.
  const proprietaires::Portee ecole(proprietaires::Proprietaire::ecole);
  co_return DatabaseService::instance().rawUpdate(sql, args);
}

// Brings tot_frais in line with the net school fee of the current year's scales. It concerns the
// local database only and runs until it has succeeded once.
QCoro::Task<> InscriptionEcoleService::backfillTotFraisNet() {
  charger();
  PreferencesStore& p = PreferencesStore::instance();
  if (online() || _annee.isEmpty() || p.getBool(kBackfillTotFrais).value_or(false)) co_return;
  try {
    co_await DatabaseService::instance().database();
    // One transaction: a failure leaves nothing half done and the repair runs again next time.
    DatabaseService::instance().transaction([&](Executor& ex) {
      const Rows lignes = ex.rawQuery(
          QStringLiteral(
              "SELECT matricule, frais_detail FROM inscriptions_ecole WHERE idm=? AND id_suc=? AND "
              "status='0' AND annee_scolaire=? AND frais_detail IS NOT NULL AND frais_detail<>'' AND "
              "frais_detail<>'no'"),
          {_idm, _idSuc, _annee});
      for (const Row& l : lignes) {
        const QString matricule = enTexte::champ(l, "matricule");
        // A net of 0 is a valid fee and is copied; only a scale without the school fee line is
        // passed over.
        const auto net = netDansBareme(decoderBareme(enTexte::champ(l, "frais_detail")), kFraisScolaire);
        if (!net || matricule.isEmpty()) continue;
        // The last condition leaves alone the pupils whose amount is already right.
        ex.rawUpdate(
            QStringLiteral("UPDATE apprenants SET tot_frais=? WHERE code=? AND idm=? AND id_suc=? AND "
                           "tot_frais<>?"),
            {*net, matricule, _idm, _idSuc, *net});
      }
    });
    // Reached only after the transaction has ended without throwing; on a failure the flag stays
    // unset.
    p.setBool(kBackfillTotFrais, true);
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Réparation tot_frais reportée : ") + texteErreur(e);
  }
}
