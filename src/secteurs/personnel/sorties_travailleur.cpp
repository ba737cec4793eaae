/*
 * Loads, saves, closes, deletes and prints workers' exits, with no user interface. Every load or
 * write takes a Contexte by value, and its enLigne flag picks the route: a form posted to the
 * attendance endpoint, or a query on the local tables. Online answers go through exiger before
 * their data is read, so a refusal reaches the caller as an ErreurMeruva. Whether a worker is
 * still out is read from an empty heure_retour through enCours, by the report as well as by the
 * screen. Deletion is logical: the row stays with another status.
 */
#include "secteurs/personnel/sorties_travailleur.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>

#include "core/database_service.h"
#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/iu_util.h"
#include "core/preferences_store.h"
#include "impression/blocs_pdf.h"
#include "impression/polices_pdf.h"
#include "impression/rapport_pdf.h"
#include "impression/tableau_rapide_pdf.h"
#include "secteurs/personnel/api_presence_travailleur.h"

namespace sortiesTravailleur {
namespace {
// Goes where the other calls pass kDelaiScanMs, so it is in milliseconds: 25 s for the list of a
// whole period.
constexpr int kDelaiSorties = 25000;

// One format for the stored day, the posted day and the bounds of a query; the date comparisons in
// charger and the arrival check in enregistrer depend on it.
QString jour(const QDate& d) { return d.toString(formatsDate::kJourStocke); }

// An answer whose status is not "success" fails with its message, else with `defaut`.
void exiger(const QJsonObject& o, const QString& defaut) {
  if (serveur::status(o)) return;
  const QString m = serveur::message(o);
  throw ErreurMeruva(m.isEmpty() ? defaut : m);
}

// With avecSuc the branch of the context is sent, even when empty. enregistrer passes false
// because it adds an id_suc of its own, which would otherwise appear twice in the form.
ChampsFormulaire champsBase(const sortiesTravailleur::Contexte& c, bool avecSuc) {
  ChampsFormulaire f{{QStringLiteral("idm"), c.idm}};
  if (avecSuc) f << qMakePair(QStringLiteral("id_suc"), c.idSuc);
  return f;
}

// The heading on dark blue with rounded corners, its two lines centred.
class Bandeau : public BlocPdf {
 public:
  explicit Bandeau(QString entreprise) : _entreprise(std::move(entreprise)) {}
  DecoupePdf decouper(double largeur) const override {
    StylePdf s1{18, true, false, Qt::white, AlignementPdf::centre};
    StylePdf s2{12, true, false, Qt::white, AlignementPdf::centre};
    auto a = std::make_shared<TexteMesurePdf>(mesurerTextePdf(_entreprise, s1, largeur - 32));
    auto b = std::make_shared<TexteMesurePdf>(
        mesurerTextePdf(QStringLiteral("SORTIES & DÉPLACEMENTS DES TRAVAILLEURS"), s2, largeur - 32));
    TranchePdf t;
    t.hauteur = 12 + a->hauteur + 3 + b->hauteur + 12;
    const double h = t.hauteur;
    // Drawing happens after decouper has returned, so the closure shares ownership of the measured
    // texts and holds its own copy of the height; t itself is moved away below.
    t.dessiner = [a, b, h](QPainter& p, double x, double y, double l) {
      p.save();
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(0x00, 0x20, 0x60));
      p.drawRoundedRect(QRectF(x, y, l, h), 6, 6);
      p.restore();
      a->dessiner(p, x + 16, y + 12);
      b->dessiner(p, x + 16, y + 12 + a->hauteur + 3);
    };
    DecoupePdf d;
    d.tranches.push_back(std::move(t));
    return d;
  }

 private:
  QString _entreprise;
};

QString ouTiret(const QString& t) { return t.isEmpty() ? QStringLiteral("-") : t; }
}  // namespace
}  // namespace sortiesTravailleur

namespace sortiesTravailleur {
// Takes the firm, role and mode from the preferences once. Later changes to them are not seen by a
// Contexte already built. Any stored value other than "oui", a missing one included, selects the
// local tables.
Contexte Contexte::lire(const QString& idSuc, const QString& nomSuccursale) {
  const PreferencesStore& p = PreferencesStore::instance();
  Contexte c;
  c.idm = p.texte(QStringLiteral("idm"));
  c.idSuc = idSuc;
  c.nomSuccursale = nomSuccursale;
  c.role = p.texte(QStringLiteral("role"));
  c.enLigne = p.texte(QStringLiteral("internet_only")) == QLatin1String("oui");
  return c;
}

// Decides on the return time alone; the statut column is not consulted, so a row from either route
// is judged alike.
bool enCours(const Row& s) { return enTexte::champ(s, "heure_retour").isEmpty(); }

QString nouvelIu(const QString& idm) {
  // newIu never gives one tail twice within a millisecond on this device.
  return QStringLiteral("STZ") + idm + horloge::maintenant().toString(formatsDate::kHorodatage) +
         newIu().right(4);
}

// The context comes by value because a coroutine keeps its own copy of such parameters; a
// reference could dangle once the caller has gone on during the network wait. The local branch has
// no wait and finishes within the call.
QCoro::Task<Rows> chargerTravailleurs(Contexte c) {
  if (c.enLigne) {
    const ChampsFormulaire f = champsBase(c, true);
    const QJsonObject o =
        co_await apiPresence::poster(QStringLiteral("get_travailleurs"), f, apiPresence::kDelaiScanMs);
    sortiesTravailleur::exiger(o, QStringLiteral("Erreur serveur"));
    Rows r;
    for (const QJsonValue& v : o.value(QStringLiteral("data")).toArray()) r << v.toObject().toVariantMap();
    co_return r;
  }
  // The trailing space here and the leading one before ORDER BY keep the statement valid with or
  // without the branch filter. An empty idSuc adds neither the condition nor its argument, and so
  // lists every branch.
  QString sql = QStringLiteral(
      "SELECT iu, nom, telephone, fonction, id_suc FROM travailleurs WHERE idm=? AND status=0 ");
  QVariantList args{c.idm};
  if (!c.idSuc.isEmpty()) {
    sql += QStringLiteral("AND id_suc=?");
    args << c.idSuc;
  }
  co_return DatabaseService::instance().rawQuery(sql + QStringLiteral(" ORDER BY nom"), args);
}

// Motives already used by the firm, offered again as suggestions. The local query filters on
// neither branch nor status, so a motive typed in another branch, or on an exit since deleted, is
// still proposed.
QCoro::Task<QStringList> chargerMotifs(Contexte c) {
  QStringList r;
  if (c.enLigne) {
    const ChampsFormulaire f = champsBase(c, false);
    const QJsonObject o =
        co_await apiPresence::poster(QStringLiteral("get_motifs"), f, apiPresence::kDelaiScanMs);
    sortiesTravailleur::exiger(o, QStringLiteral("Erreur serveur"));
    for (const QJsonValue& v : o.value(QStringLiteral("data")).toArray()) r << serveur::texte(v);
    co_return r;
  }
  for (const Row& l : DatabaseService::instance().rawQuery(
           QStringLiteral(
               "SELECT DISTINCT motif FROM sorties_travailleur WHERE idm=? AND motif<>'' ORDER BY motif"),
           {c.idm}))
    if (const QString m = enTexte::champ(l, "motif"); !m.isEmpty()) r << m;
  co_return r;
}

QCoro::Task<Rows> charger(Contexte c, QDate debut, QDate fin) {
  if (c.enLigne) {
    ChampsFormulaire f = champsBase(c, true);
    f << qMakePair(QStringLiteral("date_debut"), jour(debut))
      << qMakePair(QStringLiteral("date_fin"), jour(fin));
    const QJsonObject o =
        co_await apiPresence::poster(QStringLiteral("get_sorties_travailleur"), f, kDelaiSorties);
    sortiesTravailleur::exiger(o, QStringLiteral("Erreur serveur"));
    Rows r;
    for (const QJsonValue& v : o.value(QStringLiteral("data")).toArray()) r << v.toObject().toVariantMap();
    co_return r;
  }
  // Arguments are bound by position: firm, then the branch if there is one, then the two days.
  // With a branch there are four of them, without it three, and the conditions must be appended in
  // that same order.
  QString sql = QStringLiteral("SELECT * FROM sorties_travailleur WHERE idm=? AND status=0 ");
  QVariantList args{c.idm};
  if (!c.idSuc.isEmpty()) {
    sql += QStringLiteral("AND id_suc=?");
    args << c.idSuc;
  }
  sql +=
      QStringLiteral(" AND date_sortie>=? AND date_sortie<=? ORDER BY date_sortie DESC, heure_sortie DESC");
  args << jour(debut) << jour(fin);
  co_return DatabaseService::instance().rawQuery(sql, args);
}

// Saves an exit, complete when a return time is given and open when it is empty. A refusal arrives
// as an exception in both modes, so a normal end means that neither the server nor the arrival
// check objected.
QCoro::Task<> enregistrer(Contexte c, Row t, QString motif, QDate date, QString heureSortie,
                          QString heureRetour) {
  motif = motif.trimmed();
  // The worker's own branch wins over that of the context. A worker of branch "3" recorded from a
  // screen open on every branch is thus filed under "3", not under an empty branch.
  const QString propre = enTexte::champ(t, "id_suc");
  const QString suc = propre.isEmpty() ? c.idSuc : propre;
  if (c.enLigne) {
    ChampsFormulaire f = champsBase(c, false);
    f << qMakePair(QStringLiteral("id_suc"), suc)
      << qMakePair(QStringLiteral("iu_travailleur"), enTexte::champ(t, "iu"))
      << qMakePair(QStringLiteral("nom_travailleur"), enTexte::champ(t, "nom"))
      << qMakePair(QStringLiteral("telephone"), enTexte::champ(t, "telephone"))
      << qMakePair(QStringLiteral("date_sortie"), jour(date))
      << qMakePair(QStringLiteral("heure_sortie"), heureSortie)
      << qMakePair(QStringLiteral("heure_retour"), heureRetour) << qMakePair(QStringLiteral("motif"), motif);
    const QJsonObject o =
        co_await apiPresence::poster(QStringLiteral("add_sortie_manuelle"), f, apiPresence::kDelaiScanMs);
    sortiesTravailleur::exiger(o, QStringLiteral("Erreur serveur"));
    co_return;
  }
  DatabaseService& db = DatabaseService::instance();
  // The arrival must be on the day of the exit itself, not on today's: an exit entered for
  // yesterday needs yesterday's arrival. A deleted attendance or one with an empty arrival time
  // does not count. Online, this check is not made here and the decision is left to the answer.
  if (db.rawQuery(QStringLiteral(
                      "SELECT 1 FROM presences_travailleur WHERE idm=? AND iu_travailleur=? AND "
                      "date_presence=? AND status='0' AND heure_arrivee IS NOT NULL AND heure_arrivee<>'' "
                      "LIMIT 1"),
                  {c.idm, enTexte::champ(t, "iu"), jour(date)})
          .isEmpty()) {
    const QString nom = enTexte::champ(t, "nom");
    throw ErreurMeruva(
        (nom.isEmpty() ? QStringLiteral("Le travailleur") : nom) +
        QStringLiteral(" doit d'abord enregistrer sa présence d'arrivée du jour avant de pouvoir "
                       "enregistrer une sortie ou un retour."));
  }
  // statut is derived from heureRetour so that the two agree: empty gives "sortie", "17:30" gives
  // "complet". etat is written as "no" here, as in cloturer and supprimer; a new local write
  // should keep to that.
  db.insert(
      QStringLiteral("sorties_travailleur"),
      Row{{QStringLiteral("iu_travailleur"), enTexte::champ(t, "iu")},
          {QStringLiteral("nom_travailleur"), enTexte::champ(t, "nom")},
          {QStringLiteral("telephone"), enTexte::champ(t, "telephone")},
          {QStringLiteral("date_sortie"), jour(date)},
          {QStringLiteral("motif"), motif},
          {QStringLiteral("heure_sortie"), heureSortie},
          {QStringLiteral("heure_retour"), heureRetour},
          {QStringLiteral("source"), QStringLiteral("manuel")},
          {QStringLiteral("statut"),
           heureRetour.isEmpty() ? QStringLiteral("sortie") : QStringLiteral("complet")},
          {QStringLiteral("idm"), c.idm},
          {QStringLiteral("id_suc"), suc},
          {QStringLiteral("status"), QStringLiteral("0")},
          {QStringLiteral("iu"), nouvelIu(c.idm)},
          {QStringLiteral("etat"), QStringLiteral("no")},
          {QStringLiteral("date_creation"), horloge::maintenant().toString(formatsDate::kMomentStocke)}},
      Conflit::Replace);
}

QCoro::Task<> cloturer(Contexte c, QString iu, QString heureRetour) {
  if (c.enLigne) {
    ChampsFormulaire f = champsBase(c, false);
    f << qMakePair(QStringLiteral("iu"), iu) << qMakePair(QStringLiteral("heure_retour"), heureRetour);
    const QJsonObject o =
        co_await apiPresence::poster(QStringLiteral("cloturer_sortie"), f, apiPresence::kDelaiScanMs);
    sortiesTravailleur::exiger(o, QStringLiteral("Erreur serveur"));
    co_return;
  }
  // The time and statut change in one statement, so a row is never left with a return time and the
  // statut of an open exit. Matching on idm as well keeps the update within the firm.
  DatabaseService::instance().rawUpdate(
      QStringLiteral(
          "UPDATE sorties_travailleur SET heure_retour=?, statut='complet', etat='no' WHERE iu=? AND idm=?"),
      {heureRetour, iu, c.idm});
}

QCoro::Task<> supprimer(Contexte c, QString iu) {
  if (c.enLigne) {
    ChampsFormulaire f = champsBase(c, false);
    f << qMakePair(QStringLiteral("iu"), iu);
    const QJsonObject o =
        co_await apiPresence::poster(QStringLiteral("delete_sortie"), f, apiPresence::kDelaiScanMs);
    sortiesTravailleur::exiger(o, QStringLiteral("Échec de la suppression"));
    co_return;
  }
  // The row is marked, not removed: charger reads status=0, so "1" takes the exit off the list
  // while its data stays in the table.
  DatabaseService::instance().update(
      QStringLiteral("sorties_travailleur"),
      Row{{QStringLiteral("status"), QStringLiteral("1")}, {QStringLiteral("etat"), QStringLiteral("no")}},
      QStringLiteral("iu=? AND idm=?"), {iu, c.idm});
}

// Builds the whole document in memory from the rows received, without any query. Empty names are
// replaced for the reader: no branch prints as "Toutes".
QByteArray pdf(const Rows& sorties, const EnteteRapport& e) {
  auto doc = rapportPdf::document(QStringLiteral("Sorties & déplacements des travailleurs"),
                                  QStringLiteral("Page %1/%2"), true);
  doc->setCouleurPagination(0x757575);
  doc->ajouterBloc(
      std::make_unique<Bandeau>(e.entreprise.isEmpty() ? QStringLiteral("MERUVA") : e.entreprise));
  doc->ajouter<EspacePdf>(8);
  const QString espace = QStringLiteral("     ");
  doc->ajouter<TextePdf>(
      QStringLiteral("Période : du ") + e.debut.toString(formatsDate::kJour) + QStringLiteral(" au ") +
          e.fin.toString(formatsDate::kJour) + espace + QStringLiteral("Succursale : ") +
          (e.succursale.isEmpty() ? QStringLiteral("Toutes") : e.succursale) + espace +
          QStringLiteral("Agent : ") + e.agent + espace + e.moment.toString(formatsDate::kMomentStockeMinute),
      StylePdf{9});
  doc->ajouter<EspacePdf>(8);
  QList<LigneTableauRapidePdf> t;
  t.reserve(sorties.size() + 1);
  LigneTableauRapidePdf entete;
  entete.cellules = {QStringLiteral("N°"),    QStringLiteral("Date"),   QStringLiteral("Travailleur"),
                     QStringLiteral("Motif"), QStringLiteral("Sortie"), QStringLiteral("Retour"),
                     QStringLiteral("Statut")};
  // Index into st.polices below: 1 is the bold font, so the order of that list matters.
  entete.police = 1;
  entete.fond = QColor(0x00, 0x20, 0x60);
  entete.texte = Qt::white;
  t.append(std::move(entete));
  int n = 0;
  for (const Row& s : sorties) {
    LigneTableauRapidePdf r;
    const bool dehors = enCours(s);
    // The increment sits in the first cell, so n is the printed number for the rest of this pass;
    // the shading below counts on it.
    r.cellules = {QString::number(++n),
                  ouTiret(enTexte::champ(s, "date_sortie")),
                  ouTiret(enTexte::champ(s, "nom_travailleur")),
                  ouTiret(enTexte::champ(s, "motif")),
                  ouTiret(enTexte::champ(s, "heure_sortie")),
                  dehors ? QStringLiteral("-") : enTexte::champ(s, "heure_retour"),
                  dehors ? QStringLiteral("En cours") : QStringLiteral("Revenu")};
    // Shades one row in two: row 1 stays plain, row 2 is grey, row 3 plain again.
    if (n % 2 == 0) r.fond = QColor(0xF5, 0xF5, 0xF5);
    t.append(std::move(r));
  }
  StyleTableauRapidePdf st;
  st.polices = {polices_pdf::police(9), polices_pdf::police(9, true)};
  // One alignment per column, in the order of the heading cells; the width list below has seven
  // entries for the same reason. A new column must be added in all these places and in the row
  // cells.
  st.alignements = {AlignementPdf::centre, AlignementPdf::gauche, AlignementPdf::gauche,
                    AlignementPdf::gauche, AlignementPdf::centre, AlignementPdf::centre,
                    AlignementPdf::centre};
  st.bordure = QColor(0xBD, 0xBD, 0xBD);
  st.marge = 4;
  // The heading was appended as row 0, which is why repeating the first line puts the column
  // titles back on each page.
  st.repeterPremiereLigne = true;
  st.largeurs = [](double largeur, const std::vector<double>&) {
    return largeursColonnesPdf({{0, 0.5}, {0, 1.4}, {0, 2.4}, {0, 3.0}, {0, 1.0}, {0, 1.0}, {0, 1.2}},
                               largeur, 0);
  };
  doc->ajouterBloc(tableauRapidePdf(std::move(t), std::move(st)));
  doc->ajouter<EspacePdf>(8);
  doc->ajouter<TextePdf>(QStringLiteral("Total : %1 sortie(s)").arg(sorties.size()), StylePdf{10, true});
  return doc->produire();
}
}  // namespace sortiesTravailleur
