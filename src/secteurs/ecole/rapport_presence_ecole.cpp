/*
 * Turns the attendance rows of one class into two A4 reports, a day sheet and a period analysis.
 * The local readers start from a roster, current pupils first and then former ones with rows in
 * the dates, and add the times or the sums to each line. The tableau functions turn such rows into
 * printable cells and totals, and the pdf functions lay these out without working out attendance
 * again. Rows from another source can enter at the tableau step if they carry the same keys. The
 * number of working days is counted apart from the rows and passed to tableauAnalyse.
 */
#include "secteurs/ecole/rapport_presence_ecole.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

#include "core/database_service.h"
#include "core/en_texte.h"
#include "core/formats_date.h"
#include "core/lecteur_nombre.h"
#include "core/serveur_client.h"
#include "impression/document_pdf.h"
#include "impression/rapport_pdf.h"
#include "secteurs/ecole/presence_config.h"

namespace rapportPresence {
namespace rapportPresenceEcole {
namespace {
QString jour(QDate d) { return d.toString(formatsDate::kJourStocke); }

// Expects zero or more, so callers pass the absolute value and write the sign themselves. 75 gives
// "1h15", and 7 gives "0h07" because the minutes are padded to two digits.
QString hhmm(int minutes) {
  return QString::number(minutes / 60) + QLatin1Char('h') +
         QString::number(minutes % 60).rightJustified(2, QLatin1Char('0'));
}

const QString& pied() {
  static const QString p = QStringLiteral("MERUVA par Quovane  -  Page %1/%2");
  return p;
}

// Landscape comes from swapping width and height before the document is built, since the format
// goes in through the constructor. The caller owns the result and must add its blocks before
// calling produire.
std::unique_ptr<DocumentPdf> document(const QString& titre, bool paysage) {
  FormatPdf f = FormatPdf::a4().avecMarge(22);
  if (paysage) std::swap(f.largeur, f.hauteur);
  auto d = std::make_unique<DocumentPdf>(f);
  d->setPagination(true, rapportPresenceEcole::pied());
  d->setCouleurPagination(0x808080);
  d->setTitre(titre);
  return d;
}

// The page count is read after the document is produced, so keep these two steps in this order. A
// null `pages` means the caller doesn't want the count.
QByteArray produire(DocumentPdf& d, int* pages) {
  QByteArray pdf = d.produire();
  if (pages) *pages = d.nombrePages();
  return pdf;
}

// The titles are UTF-8 literals with accents, hence fromUtf8. The order of the pairs must be the
// order of the cells in the printed lines.
QList<rapportPdf::ColonneRapport> colonnes(const QList<std::pair<const char*, double>>& c) {
  QList<rapportPdf::ColonneRapport> r;
  for (const auto& [titre, poids] : c) r.append({QString::fromUtf8(titre), false, poids});
  return r;
}
}  // namespace
}  // namespace rapportPresenceEcole

std::optional<int> _minutes(const QString& texte) {
  const QString t = texte.trimmed();
  if (t.isEmpty()) return std::nullopt;
  // Only the first two parts are read: "08:07:30" gives 8 * 60 + 7 = 487, while "0807" has no
  // colon and gives none.
  const QStringList p = t.split(QLatin1Char(':'));
  if (p.size() < 2) return std::nullopt;
  bool okH = false, okM = false;
  const int h = p[0].trimmed().toInt(&okH), m = p[1].trimmed().toInt(&okM);
  if (!okH || !okM) return std::nullopt;
  return h * 60 + m;
}

QString _fmtEcart(std::optional<int> valeur, std::optional<int> reference) {
  if (!valeur || !reference) return QStringLiteral("-");
  // Plus means later than the official hour: 08:07 against 08:00 is 487 - 480, "+0h07". For a
  // departure, minus means leaving early: 15:45 against 16:00 is 945 - 960, "-0h15".
  const int d = *valeur - *reference;
  if (d == 0) return QStringLiteral("à l'heure");
  return (d > 0 ? QStringLiteral("+") : QStringLiteral("-")) + rapportPresenceEcole::hhmm(std::abs(d));
}

QString _fmtCumul(int minutes) {
  // The sign is taken from the whole value because the hour part can't always carry it: for -20
  // minutes the hours are 0, and the result must still read "-0h20".
  return (minutes < 0 ? QStringLiteral("-") : QString()) + rapportPresenceEcole::hhmm(std::abs(minutes));
}

QString _nomAvecHistorique(const Row& ligne) {
  // `ancien` is set to 1 by _rosterClasseOffline for a pupil found only through attendance rows;
  // such a name is printed with "(hist.)".
  const QString nom = enTexte::champ(ligne, "nom_complet");
  return enTexte::champ(ligne, "ancien").trimmed() == QLatin1String("1") ? nom + QStringLiteral(" (hist.)")
                                                                         : nom;
}

QString _sucLabel(const QString& nomSuccursale, const QString& idSuc) {
  return nomSuccursale.isEmpty() ? QStringLiteral("Succursale ") + idSuc : nomSuccursale;
}

// Counts and minutes as stored: a real keeps its whole part; a text must be a whole number.
int entier(const QVariant& v) {
  // Truncation goes towards zero, so 12.9 gives 12 and -12.9 gives -12. A text that can't be read
  // as a whole number counts as 0.
  if (const auto n = lecteurNombre::nombreNatif(v)) return int(std::trunc(*n));
  return int(lecteurNombre::lireEntier(v.toString()).value_or(0));
}

Rows _rosterClasseOffline(const QString& idm, const QString& classe, QDate de, QDate a) {
  DatabaseService& db = DatabaseService::instance();
  Rows roster;
  // Codes already listed. Current pupils are entered first, so someone found by both queries keeps
  // the current name and isn't marked as former.
  QSet<QString> vus;
  const Rows eleves = db.rawQuery(
      QStringLiteral("SELECT code AS matricule, TRIM(COALESCE(nom,'')||' '||COALESCE(postnom,'')||' '||"
                     "COALESCE(prenom,'')) AS nom_complet FROM apprenants WHERE idm=? AND classe=? AND "
                     "status='0' ORDER BY nom COLLATE NOCASE"),
      {idm, classe});
  for (const Row& e : eleves) {
    const QString m = enTexte::champ(e, "matricule");
    roster.append({{QStringLiteral("matricule"), m},
                   {QStringLiteral("nom_complet"), enTexte::champ(e, "nom_complet")},
                   {QStringLiteral("ancien"), 0}});
    vus.insert(m);
  }
  // DISTINCT applies to the pair of code and name, so a pupil recorded under two spellings comes
  // back twice. The test on `vus` below keeps the first one and drops rows without a code.
  const Rows anciens = db.rawQuery(
      QStringLiteral(
          "SELECT DISTINCT matricule, nom_complet FROM presences_ecole WHERE idm=? AND classe=? AND "
          "status='0' AND date_presence>=? AND date_presence<=? ORDER BY nom_complet COLLATE NOCASE"),
      {idm, classe, rapportPresenceEcole::jour(de), rapportPresenceEcole::jour(a)});
  for (const Row& e : anciens) {
    const QString m = enTexte::champ(e, "matricule");
    if (m.isEmpty() || vus.contains(m)) continue;
    vus.insert(m);
    roster.append({{QStringLiteral("matricule"), m},
                   {QStringLiteral("nom_complet"), enTexte::champ(e, "nom_complet")},
                   {QStringLiteral("ancien"), 1}});
  }
  return roster;
}

Rows lignesJourOffline(const QString& idm, const QString& classe, QDate jour, const QString& annee) {
  // The same day is given as both ends, so former pupils appear only if they have a row on that
  // very day. The parameter `jour` hides the helper of that name, which is why the helper is
  // called with its namespace.
  Rows roster = _rosterClasseOffline(idm, classe, jour, jour);
  const Rows records = DatabaseService::instance().rawQuery(
      QStringLiteral("SELECT matricule, heure_arrivee, heure_sortie, sortie_prematuree, motif_sortie FROM "
                     "presences_ecole WHERE idm=? AND classe=? AND date_presence=? AND status='0' AND "
                     "(annee_scolaire=? OR annee_scolaire IS NULL OR annee_scolaire='') ORDER BY id"),
      {idm, classe, rapportPresenceEcole::jour(jour), annee});
  QHash<QString, Row> parCode;
  // insert replaces an earlier row of the same pupil, so ORDER BY id decides which one stays: of
  // ids 12 and 15, the times of 15 are printed.
  for (const Row& r : records) parCode.insert(enTexte::champ(r, "matricule"), r);
  static const char* const kTemps[] = {"heure_arrivee", "heure_sortie", "sortie_prematuree", "motif_sortie"};
  for (Row& l : roster) {
    const auto it = parCode.constFind(enTexte::champ(l, "matricule"));
    // A pupil without a record still gets the four keys, with invalid values, so the lines have
    // one shape whether or not a record was found.
    for (const char* c : kTemps) {
      const QString cle = QString::fromLatin1(c);
      l.insert(cle, it == parCode.constEnd() ? QVariant() : it->value(cle));
    }
  }
  return roster;
}

Rows _analyseOffline(const QString& idm, const QString& classe, QDate de, QDate a, const Contexte& ctx) {
  struct Cumul {
    QSet<QString> jours;
    int arrivee = 0, sortie = 0;
  };
  Rows roster = _rosterClasseOffline(idm, classe, de, a);
  const Rows records = DatabaseService::instance().rawQuery(
      QStringLiteral(
          "SELECT matricule, date_presence, heure_arrivee, heure_sortie FROM presences_ecole WHERE "
          "idm=? AND classe=? AND status='0' AND date_presence>=? AND date_presence<=? AND "
          "(annee_scolaire=? OR annee_scolaire IS NULL OR annee_scolaire='')"),
      {idm, classe, rapportPresenceEcole::jour(de), rapportPresenceEcole::jour(a), ctx.annee});
  const int s = _minutes(ctx.heureDebut).value_or(0), e = _minutes(ctx.heureFin).value_or(0);
  QHash<QString, Cumul> cumuls;
  for (const Row& r : records) {
    Cumul& c = cumuls[enTexte::champ(r, "matricule")];
    // A day counts as present only with a readable arrival. The departure is summed on its own
    // below, even when the arrival is missing.
    if (const auto arr = _minutes(enTexte::champ(r, "heure_arrivee"))) {
      // Dates go into a set, so two rows of the same date make one day present, although the
      // minutes of both are added.
      c.jours.insert(enTexte::champ(r, "date_presence"));
      // The sum is signed, so early arrivals offset late ones: with a start at 08:00, arriving at
      // 08:07 and then at 07:50 adds 7 and -10, which leaves -3.
      c.arrivee += *arr - s;
    }
    if (const auto dep = _minutes(enTexte::champ(r, "heure_sortie"))) c.sortie += *dep - e;
  }
  for (Row& l : roster) {
    // value() gives an empty Cumul for a pupil without rows, so that line gets 0 for all three
    // figures.
    const Cumul c = cumuls.value(enTexte::champ(l, "matricule"));
    l.insert(QStringLiteral("jours_present"), int(c.jours.size()));
    l.insert(QStringLiteral("retard_arrivee_min"), c.arrivee);
    l.insert(QStringLiteral("retard_sortie_min"), c.sortie);
  }
  return roster;
}

// A profile that names the class is returned at once, even if a general one came before it. The
// first general profile is only remembered, for use after the loop. With a general profile and one
// for "5A,5B", class 5B gets the second and 6A the general one.
std::optional<Row> _profilPourClasse(const Rows& horaires, const QString& code) {
  std::optional<Row> general;
  for (const Row& r : horaires) {
    if (enTexte::champ(r, "status") == QLatin1String("1")) continue;
    const QVariant portee = r.value(QStringLiteral("portee"));
    if (!portee.isValid() || portee.isNull() || enTexte::valeur(portee) == QLatin1String("toutes")) {
      if (!general) general = r;
      continue;
    }
    // Without this line an empty code would match a profile whose `classes` list is empty, because
    // splitting an empty text still gives one empty item.
    if (code.isEmpty()) continue;
    for (const QString& p : enTexte::champ(r, "classes").split(QLatin1Char(',')))
      if (p.trimmed() == code) return r;
  }
  return general;
}

QSet<int> _joursActifs(const std::optional<Row>& profil, bool samediOuvre) {
  QSet<int> lunVen{1, 2, 3, 4, 5};
  if (!profil) {
    if (samediOuvre) lunVen.insert(6);
    return lunVen;
  }
  // Days run from 1 for Monday to 7 for Sunday, as QDate::dayOfWeek gives them. The Saturday
  // setting plays no part once a profile exists, and a grid without an active day falls back to
  // Monday to Friday.
  QSet<int> jours;
  const QJsonDocument d = QJsonDocument::fromJson(enTexte::champ(*profil, "grille").toUtf8());
  if (d.isObject()) {
    const QJsonObject o = d.object();
    for (int j = 1; j <= 7; ++j) {
      const QJsonValue v = o.value(PresenceConfig::nomJour(j));
      // Only the JSON value true makes a day active; the text "true" or the number 1 doesn't.
      if (v.isObject() && v.toObject().value(QStringLiteral("actif")) == QJsonValue(true)) jours.insert(j);
    }
  }
  return jours.isEmpty() ? lunVen : jours;
}

int _joursOuvres(const PresenceConfig& config, const QString& classe, QDate de, QDate a,
                 const Contexte& ctx) {
  const QSet<int> jours = _joursActifs(_profilPourClasse(config.horaires(), classe), ctx.samediOuvre);
  int n = 0;
  // Both ends are included, and an end before the start gives 0. isValid stops the loop on an
  // invalid start, which addDays would leave invalid forever. With Monday to Friday active, a week
  // from Monday to Sunday with a public holiday on Wednesday gives 4.
  for (QDate d = de; d.isValid() && d <= a; d = d.addDays(1))
    if (jours.contains(d.dayOfWeek()) && !config.estFerie(d) && !config.estVacances(d, ctx.annee)) ++n;
  return n;
}

Jour tableauJour(const Rows& lignes, const Contexte& ctx) {
  Jour t;
  const auto debut = _minutes(ctx.heureDebut), fin = _minutes(ctx.heureFin);
  int n = 0;
  for (const Row& r : lignes) {
    const QString arrivee = enTexte::champ(r, "heure_arrivee"), sortie = enTexte::champ(r, "heure_sortie");
    QString retour = QStringLiteral("-");
    if (enTexte::champ(r, "sortie_prematuree") == QLatin1String("oui")) {
      const QString motif = enTexte::champ(r, "motif_sortie");
      // An early return without a reason, or with the stored word "no", prints a plain "Oui";
      // otherwise the reason itself fills the cell.
      retour = motif.isEmpty() || motif == QLatin1String("no") ? QStringLiteral("Oui") : motif;
    }
    t.lignes.append({QString::number(++n), _nomAvecHistorique(r), enTexte::champ(r, "matricule"),
                     arrivee.isEmpty() ? QStringLiteral("Absent") : arrivee,
                     _fmtEcart(_minutes(arrivee), debut), sortie.isEmpty() ? QStringLiteral("-") : sortie,
                     _fmtEcart(_minutes(sortie), fin), retour});
    // This is the same test that prints "Absent" above, so the count of pupils present agrees with
    // the lines of the sheet.
    if (!arrivee.isEmpty()) ++t.presents;
  }
  t.total = int(lignes.size());
  return t;
}

QString texteTaux(double taux) { return QString::number(std::floor(taux + 0.5), 'f', 0) + QLatin1Char('%'); }

QString texteMoyenne(double taux) {
  // Scaling by ten before the floor rounds at the first decimal: 62.25 becomes 622.5, then 623,
  // and prints "62.3%".
  return QString::number(std::floor(taux * 10 + 0.5) / 10, 'f', 1) + QLatin1Char('%');
}

Analyse tableauAnalyse(const Rows& lignes, int joursOuvres) {
  Analyse t;
  t.joursOuvres = joursOuvres;
  const int j = joursOuvres;
  double somme = 0;
  int n = 0;
  for (const Row& r : lignes) {
    const int p = entier(r.value(QStringLiteral("jours_present")));
    // A period without working days gives a rate of 0 instead of a division by zero.
    const double taux = j > 0 ? p * 100.0 / j : 0;
    somme += taux;
    // Attendance can be recorded on days that aren't counted as working days, so the absences stop
    // at 0: 6 days present out of 5 prints 0, not -1.
    t.lignes.append({QString::number(++n), _nomAvecHistorique(r), enTexte::champ(r, "matricule"),
                     QString::number(j), QString::number(p), QString::number(p > j ? 0 : j - p),
                     texteTaux(taux), _fmtCumul(entier(r.value(QStringLiteral("retard_arrivee_min")))),
                     _fmtCumul(entier(r.value(QStringLiteral("retard_sortie_min"))))});
  }
  // The mean uses the unrounded rates: two pupils at 62.4 each print "62%" on their lines, but the
  // class average prints "62.4%". An empty list gives 0.
  t.moyenne = n > 0 ? somme / n : 0;
  return t;
}

QByteArray pdfJour(const Contexte& ctx, const QString& nomClasse, QDate jour, const Jour& t, int* pages) {
  const QString titre =
      QStringLiteral("Presence - ") + nomClasse + QStringLiteral(" - ") + rapportPresenceEcole::jour(jour);
  auto d = rapportPresenceEcole::document(titre, false);
  d->ajouterBloc(rapportPdf::barreTitre(ctx.entreprise, ctx.succursale, titre));
  d->ajouterBloc(rapportPdf::infos(
      {{QStringLiteral("Adresse"), ctx.adresse},
       {QStringLiteral("Téléphone"), ctx.telephone},
       {QStringLiteral("Horaire officiel"), ctx.heureDebut + QStringLiteral(" – ") + ctx.heureFin},
       {QStringLiteral("Présents"),
        QString::number(t.presents) + QStringLiteral(" / ") + QString::number(t.total)}}));
  // These eight columns follow the order in which tableauJour appends its cells. Adding or moving
  // a column means changing both places together.
  d->ajouterBloc(rapportPdf::tableau(rapportPresenceEcole::colonnes({{"#", 0.6},
                                                                     {"Nom complet", 1.8},
                                                                     {"Matricule", 1.3},
                                                                     {"Arrivée", 0.9},
                                                                     {"Retard arr.", 1.5},
                                                                     {"Sortie", 0.9},
                                                                     {"Écart sortie", 1.5},
                                                                     {"Retour prématuré", 2.0}}),
                                     t.lignes, 9, 9, true));
  return rapportPresenceEcole::produire(*d, pages);
}

QByteArray pdfAnalyse(const Contexte& ctx, const QString& nomClasse, QDate de, QDate a, const Analyse& t,
                      int* pages) {
  const QString titre = QStringLiteral("Analyse presence - ") + nomClasse;
  // Landscape, unlike the day sheet, as this table has nine columns with longer headings.
  auto d = rapportPresenceEcole::document(titre, true);
  d->ajouterBloc(rapportPdf::barreTitre(ctx.entreprise, ctx.succursale, titre));
  d->ajouterBloc(rapportPdf::infos(
      {{QStringLiteral("Adresse"), ctx.adresse},
       {QStringLiteral("Téléphone"), ctx.telephone},
       {QStringLiteral("Période"),
        rapportPresenceEcole::jour(de) + QStringLiteral(" au ") + rapportPresenceEcole::jour(a)},
       {QStringLiteral("Jours ouvrés"), QString::number(t.joursOuvres)},
       {QStringLiteral("Samedi ouvré"), ctx.samediOuvre ? QStringLiteral("Oui") : QStringLiteral("Non")},
       {QStringLiteral("Taux moyen ") + ctx.classeMin, texteMoyenne(t.moyenne)}}));
  // The nine columns match the cells of tableauAnalyse one for one, so both must change together.
  d->ajouterBloc(rapportPdf::tableau(rapportPresenceEcole::colonnes({{"#", 0.5},
                                                                     {"Nom complet", 2.6},
                                                                     {"Matricule", 1.3},
                                                                     {"J. ouvrés", 0.9},
                                                                     {"Présents", 0.9},
                                                                     {"Absents", 0.9},
                                                                     {"Taux %", 0.8},
                                                                     {"Retard arr. cumulé", 1.5},
                                                                     {"Écart sortie cumulé", 1.6}}),
                                     t.lignes, 9, 9, true));
  return rapportPresenceEcole::produire(*d, pages);
}

}  // namespace rapportPresence
