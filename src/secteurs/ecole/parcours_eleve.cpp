/*
 * Assembles one pupil's school history in two stages. `_charger` reads the reference names, the
 * fee catalogue, the calendar, the enrolments and the payments, then has `annee` merge them into
 * one `_AnneeParcours` per year, newest first. `_calculerStats` walks that finished list and works
 * out attendance from the local presences_ecole table, so it needs the years, the calendar and the
 * current year that `_charger` stored. The free functions turn those results into display values:
 * durations, labels, status colours and totals per fee or per currency.
 */
#include "secteurs/ecole/parcours_eleve.h"

#include <QDebug>
#include <QSet>
#include <algorithm>
#include <cmath>

#include "core/annee_scolaire.h"
#include "core/database_service.h"
#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/preferences_store.h"
#include "secteurs/ecole/ecole_data_service.h"
#include "secteurs/ecole/inscription_ecole_service.h"

namespace parcoursEleve {
namespace ecoleParcoursEleve {
namespace {
// Code to name, for the lookups in `_nomRef`. When a code occurs twice the later row wins, since
// QHash::insert overwrites.
QHash<QString, QString> noms(const Rows& lignes) {
  QHash<QString, QString> n;
  for (const Row& r : lignes) n.insert(enTexte::champ(r, "code"), enTexte::champ(r, "nom"));
  return n;
}

// Year -> its paid entries in the order met: code, montant, libelle, devise.
QHash<QString, QList<Row>> payes(const Rows& paiements) {
  QHash<QString, QList<Row>> parAnnee;
  for (const Row& p : paiements) {
    const QString statut = enTexte::champ(p, "status");
    // The status is compared as text, so both spellings of zero are accepted; a row with another
    // status adds nothing to the amounts paid.
    if (statut != QLatin1String("0") && statut != QLatin1String("0.0")) continue;
    const QString annee = enTexte::champ(p, "operation"), code = enTexte::champ(p, "id_categorie");
    // Without a year or a fee code the payment has no line to go to, so it is left out of the
    // figures.
    if (annee.isEmpty() || code.isEmpty()) continue;
    QList<Row>& entrees = parAnnee[annee];
    auto it = std::find_if(entrees.begin(), entrees.end(),
                           [&](const Row& e) { return enTexte::champ(e, "code") == code; });
    if (it == entrees.end()) {
      entrees.append({{QStringLiteral("code"), code},
                      {QStringLiteral("montant"), 0.0},
                      {QStringLiteral("libelle"), enTexte::champ(p, "produit")},
                      {QStringLiteral("devise"), enTexte::champ(p, "devise")}});
      // The append may have moved the list's storage, so the iterator is taken again instead of
      // reusing the old end.
      it = entrees.end() - 1;
    }
    Row& e = *it;
    // Payments of one fee in one year add up in a single entry: 50 then 30 leave 80. An amount
    // that cannot be read counts as 0.
    e.insert(QStringLiteral("montant"),
             lecteurNombre::valeur(e.value(QStringLiteral("montant"))).value_or(0) +
                 lecteurNombre::valeur(p.value(QStringLiteral("pv"))).value_or(0));
    // The first payment that carries a label names the entry; later ones only fill a gap. The
    // currency below follows the same rule.
    if (enTexte::champ(e, "libelle").isEmpty())
      e.insert(QStringLiteral("libelle"), enTexte::champ(p, "produit"));
    if (enTexte::champ(e, "devise").isEmpty())
      e.insert(QStringLiteral("devise"), enTexte::champ(p, "devise"));
  }
  return parAnnee;
}

// Joins what a year asked with what was paid. Scale lines come first in their own order, then paid
// fees the scale does not hold. With a scale of A at 100 and payments of 40 on A and 25 on B, the
// result is A 100/40, then B with no due and 25 paid.
QList<_LigneFrais> lignes(const Rows& affichees, const QList<Row>& payes) {
  QList<_LigneFrais> lignes;
  QSet<QString> pris;
  const auto paye = [&](const QString& code) -> const Row* {
    for (const Row& e : payes)
      if (enTexte::champ(e, "code") == code) return &e;
    return nullptr;
  };
  for (const Row& l : affichees) {
    const QString code = enTexte::champ(l, "code");
    // `pris` keeps one line per code: the first occurrence counts, and the second loop uses the
    // same set to skip fees already matched.
    if (code.isEmpty() || pris.contains(code)) continue;
    pris.insert(code);
    const Row* p = paye(code);
    _LigneFrais f;
    f.code = code;
    f.libelle = enTexte::champ(l, "libelle").isEmpty() ? code : enTexte::champ(l, "libelle");
    // A scale line gets a due in every case, 0 when its amount is unreadable. An empty `aPayer` is
    // thus kept for fees outside the scale, which the tables show with a dash.
    f.aPayer = lecteurNombre::valeur(l.value(QStringLiteral("montant"))).value_or(0);
    f.paye = p ? lecteurNombre::valeur(p->value(QStringLiteral("montant"))).value_or(0) : 0;
    f.devise = enTexte::champ(l, "devise");
    if (f.devise.isEmpty() && p) f.devise = enTexte::champ(*p, "devise");
    lignes << f;
  }
  for (const Row& p : payes) {
    const QString code = enTexte::champ(p, "code");
    if (pris.contains(code)) continue;
    pris.insert(code);
    _LigneFrais f;
    f.code = code;
    f.libelle = enTexte::champ(p, "libelle").isEmpty() ? code : enTexte::champ(p, "libelle");
    f.paye = lecteurNombre::valeur(p.value(QStringLiteral("montant"))).value_or(0);
    f.devise = enTexte::champ(p, "devise");
    lignes << f;
  }
  return lignes;
}

QString ouDefaut(const QString& valeur, const QString& defaut) { return valeur.isEmpty() ? defaut : valeur; }

// Distinct days with an arrival per year; a failure counts nothing.
QHash<QString, int> joursPresence(const QString& idm, const QString& matricule) {
  QHash<QString, int> jours;
  try {
    for (const Row& r : DatabaseService::instance().rawQuery(
             QStringLiteral(
                 "SELECT annee_scolaire, COUNT(DISTINCT date_presence) AS n FROM presences_ecole WHERE "
                 "idm=? AND matricule=? AND status='0' AND heure_arrivee IS NOT NULL AND heure_arrivee "
                 "<> '' GROUP BY annee_scolaire"),
             {idm, matricule}))
      jours.insert(enTexte::champ(r, "annee_scolaire"), enTexte::champ(r, "n").toInt());
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Jours de présence illisibles : ") + texteErreur(e);
  }
  return jours;
}

// Empty text, such as the NULL that MIN gives over no rows, comes back as nullopt instead of an
// invalid date.
std::optional<QDate> dateLue(const QString& texte) {
  const QDate d = QDate::fromString(texte, formatsDate::kJourStocke);
  if (!d.isValid()) return std::nullopt;
  return d;
}

// Compares the pupil's recorded days with the working days of a period. The period comes from the
// calendar's bounds for the year, completed by the first and last days recorded for the class.
// Returns the default figures, with 0 working days, when no period can be set; a failed query
// throws and is handled per year by `_calculerStats`.
_StatsPresence statsAnnee(const PresenceConfig& calendrier, const QString& idm, const QString& idSuc,
                          const QString& matricule, const _AnneeParcours& a, const QString& courante) {
  auto& db = DatabaseService::instance();
  const Rows jours = db.rawQuery(
      QStringLiteral(
          "SELECT date_presence, heure_arrivee FROM presences_ecole WHERE idm=? AND matricule=? AND "
          "annee_scolaire=? AND status='0'"),
      {idm, matricule, a.annee});
  const auto [debutAnnee, finAnnee] = calendrier.bornesAnnee(a.annee);
  const bool estCourante = a.annee == courante;
  // The class's recorded span only matters where the year's own bounds leave a gap (the current
  // year always): a past year with both bounds spares a scan of the whole attendance table.
  Row etendue;
  if (estCourante || !debutAnnee || !finAnnee)
    etendue = db.rawQuery(QStringLiteral("SELECT MIN(date_presence) AS d1, MAX(date_presence) AS d2 FROM "
                                         "presences_ecole WHERE idm=? AND id_suc=? AND classe=? AND "
                                         "annee_scolaire=? AND status='0'"),
                          {idm, idSuc, a.classe, a.annee})
                  .value(0);
  std::optional<QDate> debut = debutAnnee ? debutAnnee : dateLue(enTexte::champ(etendue, "d1"));
  std::optional<QDate> fin = dateLue(enTexte::champ(etendue, "d2"));
  if (!estCourante && finAnnee) fin = finAnnee;
  // For the current year `fin` still holds only the class's last recorded day here, so a class
  // without any attendance this year gets the empty figures even if the calendar gives a start.
  if (!debut || !fin) return {};
  // The current year is counted up to today, but not past its official end, and not short of the
  // last recorded day. Last record 10 March, today 14 March, end 30 June: the period stops on 14
  // March.
  if (estCourante) {
    QDate jour = horloge::maintenant().date();
    if (finAnnee && *finAnnee < jour) jour = *finAnnee;
    if (jour > *fin) fin = jour;
  }
  const int ouvres = calendrier.joursOuvres(*debut, *fin, a.classe, a.annee);
  if (ouvres < 0) return {};
  const std::optional<Row> profil = calendrier.profilPourClasse(a.classe);
  QSet<QString> presents;
  int echantillons = 0;
  long long retards = 0;
  for (const Row& j : jours) {
    const QString arrivee = enTexte::champ(j, "heure_arrivee");
    if (arrivee.isEmpty() || arrivee == QLatin1String("null")) continue;
    const QString date = enTexte::champ(j, "date_presence");
    // A set, so several rows of one day make one presence. The day is added before the time is
    // parsed: an unreadable time still proves presence but gives no lateness sample.
    presents.insert(date);
    const std::optional<int> m = _minutes(arrivee);
    if (!m) continue;
    const std::optional<QDate> d = dateLue(date);
    // The expected start can depend on the weekday, which Qt numbers from 1 for Monday. An
    // unreadable date passes no weekday.
    const int debutJour =
        PresenceConfig::startMinJour(profil, d ? std::optional<int>(d->dayOfWeek()) : std::nullopt);
    const int retard = *m - debutJour;
    // Early and on-time arrivals count in the divisor but add no minutes. Arrivals 10 minutes
    // late, 5 early and 20 late give 30 / 3, an average of 10.
    ++echantillons;
    if (retard > 0) retards += retard;
  }
  _StatsPresence s;
  s.joursOuvres = ouvres;
  s.presences = int(presents.size());
  // Attendance may be recorded on days the calendar does not count: 22 presences for 20 working
  // days give 0 absences, not -2. The negative case returned earlier, so the clamp's upper bound
  // is at least 0.
  s.absences = std::clamp(ouvres - s.presences, 0, ouvres);
  s.retardMoyen = echantillons ? int(std::lround(double(retards) / echantillons)) : 0;
  s.appreciation = appreciation(ouvres, s.presences, s.retardMoyen);
  return s;
}
}  // namespace
}  // namespace ecoleParcoursEleve

// Minutes since midnight: "08:15" gives 495, and "08:15:30" as well since parts after the second
// are ignored. Text without a colon or with a non-numeric part gives nullopt.
std::optional<int> _minutes(const QString& texte) {
  const QStringList p = texte.split(QLatin1Char(':'));
  if (p.size() < 2) return std::nullopt;
  bool okH = false, okM = false;
  const int h = p.at(0).toInt(&okH), m = p.at(1).toInt(&okM);
  if (!okH || !okM) return std::nullopt;
  return h * 60 + m;
}

// 45 gives "45 min" and 65 gives "1h05": the minutes are padded to two digits once there is an
// hour. Zero and negative values read "0 min".
QString _fmtDuree(int minutes) {
  if (minutes < 1) return QStringLiteral("0 min");
  if (minutes < 60) return QString::number(minutes) + QStringLiteral(" min");
  return QString::number(minutes / 60) + QLatin1Char('h') +
         QStringLiteral("%1").arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

// Regularity is judged first, at 90 % then 70 % of the working days; an average lateness under 6
// minutes counts as punctual. 14 of 20 passes the second step, as 140 >= 140. Below it,
// punctuality no longer changes the text.
QString appreciation(int joursOuvres, int presences, int retardMoyen) {
  if (joursOuvres <= 0) return QStringLiteral("—");
  // Ratios compared on whole numbers: 18 of 20 is exactly 0.9.
  const bool regulier = presences * 10 >= joursOuvres * 9;
  const bool assez = presences * 10 >= joursOuvres * 7;
  const bool ponctuel = retardMoyen < 6;
  if (regulier) return ponctuel ? QStringLiteral("Régulier et ponctuel") : QStringLiteral("Régulier");
  if (assez) return ponctuel ? QStringLiteral("Ponctuel") : QStringLiteral("Assez régulier");
  return QStringLiteral("Irrégulier");
}

QList<_LigneFrais> _totalGeneral(const QList<_AnneeParcours>& annees) {
  QList<_LigneFrais> total;
  QHash<QString, int> rang;
  for (const _AnneeParcours& a : annees)
    for (const _LigneFrais& l : a.frais) {
      // The currency is part of the key, so one fee paid in two currencies gives two lines and
      // their amounts are not added together.
      const QString cle = l.code + QLatin1Char('|') + l.devise;
      auto it = rang.constFind(cle);
      if (it == rang.constEnd()) {
        _LigneFrais t = l;
        t.annees = 1;
        // Positions are stored, not pointers, because `total` grows. They hold only until the sort
        // below, after which `rang` is no longer used.
        rang.insert(cle, int(total.size()));
        total << t;
        continue;
      }
      _LigneFrais& t = total[*it];
      // The due stays empty until some year has one. A fee at no due/25 one year and 100/40
      // another totals 100/65 over 2 years.
      if (l.aPayer) t.aPayer = t.aPayer.value_or(0) + *l.aPayer;
      t.paye += l.paye;
      ++t.annees;
    }
  std::stable_sort(total.begin(), total.end(), [](const _LigneFrais& a, const _LigneFrais& b) {
    return a.libelle.toLower() < b.libelle.toLower();
  });
  return total;
}

// A recorded decision comes before the calendar: a pupil marked "promu" in the current year reads
// "Promu(e)", not "En cours". Other statuses, the default "inscrit" among them, depend only on
// whether the year is the current one.
StatutAffiche _statutAffiche(const _AnneeParcours& a, const QString& courante) {
  if (a.statut == QLatin1String("promu")) return {QStringLiteral("Promu(e)"), QColor(0x2E, 0x7D, 0x32)};
  if (a.statut == QLatin1String("redoublant"))
    return {QStringLiteral("Redoublant(e)"), QColor(0xB3, 0x4A, 0x00)};
  if (a.statut == QLatin1String("parti")) return {QStringLiteral("Parti(e)"), QColor(0xC6, 0x28, 0x28)};
  if (a.statut == QLatin1String("diplome")) return {QStringLiteral("Diplômé(e)"), QColor(106, 27, 154)};
  if (a.annee == courante) return {QStringLiteral("En cours"), QColor(0x15, 0x65, 0xC0)};
  return {QStringLiteral("Non clôturée"), QColor(0x54, 0x6E, 0x7A)};
}

QString _nomRef(const QHash<QString, QString>& noms, const QString& code) {
  if (code.isEmpty()) return QStringLiteral("-");
  return noms.value(code, code);
}

QList<TotalDevise> totauxParDevise(const QList<_LigneFrais>& lignes) {
  QList<TotalDevise> t;
  for (const _LigneFrais& l : lignes) {
    auto it = std::find_if(t.begin(), t.end(), [&](const TotalDevise& x) { return x.devise == l.devise; });
    if (it == t.end()) {
      t.append({l.devise, 0, 0, {}});
      it = t.end() - 1;
    }
    it->aPayer += l.aPayer.value_or(0);
    it->paye += l.paye;
    if (l.aPayer) it->cumul.ajouter(*l.aPayer, l.paye);
  }
  return t;
}

Parcours::Parcours(Row apprenant)
    : _apprenant(std::move(apprenant)),
      _ecole(std::make_unique<EcoleDataService>()),
      _inscriptions(std::make_unique<InscriptionEcoleService>()) {
  _matricule = enTexte::champ(_apprenant, "code");
  QStringList noms{enTexte::champ(_apprenant, "nom"), enTexte::champ(_apprenant, "postnom"),
                   enTexte::champ(_apprenant, "prenom")};
  // Drops the missing name parts, so the join leaves no double or trailing space.
  noms.removeAll(QString());
  _nomComplet = noms.join(QLatin1Char(' '));
}

Parcours::~Parcours() = default;

QCoro::Task<> Parcours::_charger() {
  _inscriptions->refresh();
  _ecole->refresh();
  _anneeCourante = anneeScolaire::courante();
  _enLigne = _inscriptions->online();
  _classes = ecoleParcoursEleve::noms(co_await _ecole->getClasses());
  _sections = ecoleParcoursEleve::noms(co_await _ecole->getSections());
  _options = ecoleParcoursEleve::noms(co_await _ecole->getOptions());
  const Rows catalogue = co_await _ecole->getFrais();
  // The four calendar reads stand or fall together: one failure replaces the whole calendar, while
  // the fees and enrolments still load. The reads outside this block let their failure reach the
  // caller.
  try {
    const Rows horaires = co_await _ecole->getHorairesClasse();
    const Rows feries = co_await _ecole->getJoursFeries();
    const Rows vacances = co_await _ecole->getVacancesEcole();
    const Rows annees = co_await _ecole->getAnnees();
    _calendrier = PresenceConfig(horaires, feries, vacances, annees);
  } catch (const std::exception& e) {
    // The default calendar serves: Monday to Friday from 08:00, no holiday.
    qWarning().noquote() << QStringLiteral("Calendrier scolaire illisible : ") + texteErreur(e);
    _calendrier = PresenceConfig();
  }
  const Rows inscriptions = co_await _inscriptions->getParcours(_matricule);
  const QHash<QString, QList<Row>> payes =
      ecoleParcoursEleve::payes(co_await _ecole->getPaiementsEleve(_matricule));
  QHash<QString, int> jours;
  if (!_enLigne)
    jours = ecoleParcoursEleve::joursPresence(PreferencesStore::instance().texte(QStringLiteral("idm")),
                                              _matricule);
  QStringList noms;
  for (const Row& i : inscriptions) noms << enTexte::champ(i, "annee_scolaire");
  // A year is listed if it has an enrolment or a counted payment, so one known only by its
  // payments still appears.
  noms << payes.keys();
  noms.removeAll(QString());
  noms.removeDuplicates();
  std::sort(noms.begin(), noms.end(), std::greater<QString>());
  QList<_AnneeParcours> liste;
  // Filled apart and stored at the end: if a year fails, `_annees` keeps its previous content.
  for (const QString& n : noms) liste << co_await annee(n, inscriptions, catalogue, payes, jours);
  _annees = liste;
}

QCoro::Task<_AnneeParcours> Parcours::annee(QString nom, Rows inscriptions, Rows catalogue,
                                            QHash<QString, QList<Row>> payes, QHash<QString, int> jours) {
  Row ins;
  for (const Row& i : inscriptions)
    if (enTexte::champ(i, "annee_scolaire") == nom) {
      ins = i;
      break;
    }
  const bool courante = nom == _anneeCourante;
  double propre = lecteurNombre::valeur(ins.value(QStringLiteral("frais_total"))).value_or(0);
  // The pupil row's own fee total describes the present, so it stands in for a missing enrolment
  // total only in the current year; a past year gets 0.
  if (!(propre > 0))
    propre = courante ? lecteurNombre::valeur(_apprenant.value(QStringLiteral("tot_frais"))).value_or(0) : 0;
  std::optional<Rows> catalogueCourant;
  // Today's catalogue is offered to the scale lookup for the current year only; for a past year it
  // gets none.
  if (courante) catalogueCourant = catalogue;
  const Rows bareme = co_await _inscriptions->baremeAnnee(nom, catalogueCourant, _matricule, propre);
  QString classe = enTexte::champ(ins, "classe");
  // The pupil's present class serves only to filter the scale. `a.classe` below keeps the
  // enrolment's own value, so a year without enrolment does not claim a class.
  if (classe.isEmpty()) classe = enTexte::champ(_apprenant, "classe");
  const bool nouveau = enTexte::champ(ins, "type_inscription") == QLatin1String("nouveau");
  const QSet<QString> alias = co_await _inscriptions->aliasClasse(classe);
  const QList<Row> payesAnnee = payes.value(nom);
  QMap<QString, double> paye;
  for (const Row& e : payesAnnee)
    paye.insert(enTexte::champ(e, "code"),
                lecteurNombre::valeur(e.value(QStringLiteral("montant"))).value_or(0));
  const Rows affichees =
      InscriptionEcoleService::filtrerBaremeAffichage(bareme, alias, classe, catalogue, nouveau, paye, false);
  _AnneeParcours a;
  a.annee = nom;
  a.classe = enTexte::champ(ins, "classe");
  a.section = enTexte::champ(ins, "section");
  a.option = enTexte::champ(ins, "optiona");
  a.statut = ecoleParcoursEleve::ouDefaut(enTexte::champ(ins, "statut"), QStringLiteral("inscrit"));
  a.typeInscription = enTexte::champ(ins, "type_inscription");
  a.joursPresence = jours.value(nom, 0);
  a.frais = ecoleParcoursEleve::lignes(affichees, payesAnnee);
  // Judged on the scale before filtering: a recorded scale whose lines are all filtered out still
  // counts as recorded.
  a.baremeEnregistre = !bareme.isEmpty();
  co_return a;
}

QCoro::Task<QHash<QString, _StatsPresence>> Parcours::_calculerStats() {
  const PreferencesStore& p = PreferencesStore::instance();
  const QString idm = p.texte(QStringLiteral("idm")), idSuc = p.texte(QStringLiteral("idsuc"));
  // Awaited before the loop because `statsAnnee` queries the database synchronously.
  co_await DatabaseService::instance().database();
  QHash<QString, _StatsPresence> stats;
  for (const _AnneeParcours& a : std::as_const(_annees)) {
    try {
      stats.insert(a.annee,
                   ecoleParcoursEleve::statsAnnee(_calendrier, idm, idSuc, _matricule, a, _anneeCourante));
    } catch (const std::exception& e) {
      qWarning().noquote() << QStringLiteral("Statistiques de présence ignorées (") + a.annee +
                                  QStringLiteral(") : ") + texteErreur(e);
      stats.insert(a.annee, _StatsPresence());
    }
  }
  co_return stats;
}
}  // namespace parcoursEleve
