/*
 * Builds the attendance report as PDF bytes from the register rows and a heading. The pdf function
 * stacks blocks top to bottom: a coloured title box, a notice if there are no rows, a table of
 * totals per worker, a table with one line per row, and a closing line. The totals come from
 * synthese, which walks the same rows once. Boite draws the filled boxes, and tableau gives both
 * tables the same look.
 */
#include "secteurs/personnel/rapport_presence_travailleur.h"

#include <QHash>
#include <QPainter>

#include "core/en_texte.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "impression/blocs_pdf.h"
#include "impression/polices_pdf.h"
#include "impression/rapport_pdf.h"
#include "impression/tableau_rapide_pdf.h"
#include "secteurs/personnel/registre_presence.h"

namespace rapportPresenceTravailleur {
namespace {
const QColor kBleuEntete{0x1F, 0x4F, 0xB0};

QString ouTiret(const QString& t) { return t.isEmpty() ? QStringLiteral("—") : t; }

// Lines of text on a filled box with its inner margin, never cut by a page break.
class Boite : public BlocPdf {
 public:
  Boite(QList<std::pair<QString, StylePdf>> lignes, QColor fond, QColor bord, double marge)
      : _lignes(std::move(lignes)), _fond(fond), _bord(bord), _marge(marge) {}
  // Measures the texts first, since the box height must be known before anything is drawn. The
  // result is a single slice, which is what keeps the box whole.
  DecoupePdf decouper(double largeur) const override {
    auto mesures = std::make_shared<std::vector<TexteMesurePdf>>();
    // Height is both margins plus each text's height and a 2-unit gap after it. With a margin of
    // 12 and four texts of height 15, that gives 24 + 4 × 17 = 92.
    double h = 2 * _marge;
    for (const auto& [texte, style] : _lignes) {
      // Wrapping uses the width inside the margins, matching the x + marge offset used when
      // drawing.
      mesures->push_back(mesurerTextePdf(texte, style, largeur - 2 * _marge));
      h += mesures->back().hauteur + 2;
    }
    TranchePdf t;
    t.hauteur = h;
    const QColor fond = _fond, bord = _bord;
    const double marge = _marge;
    // Captures copies and a shared pointer rather than this, so the slice can still be drawn after
    // the Boite is gone. The measured texts are reused, which keeps the drawing consistent with
    // the height computed above.
    t.dessiner = [mesures, fond, bord, marge, h](QPainter& p, double x, double y, double l) {
      p.save();
      // An invalid border colour means no outline; the title box relies on this by passing
      // QColor().
      p.setPen(bord.isValid() ? QPen(bord, 1) : QPen(Qt::NoPen));
      p.setBrush(fond);
      p.drawRect(QRectF(x, y, l, h));
      p.restore();
      double yy = y + marge;
      for (const TexteMesurePdf& m : *mesures) {
        m.dessiner(p, x + marge, yy);
        yy += m.hauteur + 2;
      }
    };
    DecoupePdf d;
    d.tranches.push_back(std::move(t));
    return d;
  }

 private:
  QList<std::pair<QString, StylePdf>> _lignes;
  QColor _fond, _bord;
  double _marge;
};

// Puts the header first and the data rows after it in their given order. An empty list still
// yields a table with its header row.
std::unique_ptr<BlocPdf> tableau(const QStringList& entetes, const QList<QStringList>& lignes,
                                 double taille) {
  QList<LigneTableauRapidePdf> t;
  t.reserve(lignes.size() + 1);
  LigneTableauRapidePdf e;
  e.cellules = entetes;
  // Index into the polices list set below, where entry 1 is the bold font; reordering that list
  // would change the header's font.
  e.police = 1;
  e.fond = kBleuEntete;
  e.texte = Qt::white;
  e.alignerAGauche = true;
  t.append(std::move(e));
  for (const QStringList& l : lignes) {
    LigneTableauRapidePdf r;
    r.cellules = l;
    r.alignerAGauche = true;
    t.append(std::move(r));
  }
  StyleTableauRapidePdf s;
  // Only the first font follows taille; the header font stays at 9, even for the detail table,
  // which asks for 8.5.
  s.polices = {polices_pdf::police(taille), polices_pdf::police(9, true)};
  s.bordure = QColor(0xBD, 0xBD, 0xBD);
  s.repeterPremiereLigne = true;
  return tableauRapidePdf(std::move(t), std::move(s));
}

StylePdf styleTexte(double taille, bool gras = false, QColor couleur = Qt::black) {
  StylePdf s;
  s.taille = taille;
  s.gras = gras;
  s.couleur = couleur;
  return s;
}
}  // namespace
}  // namespace rapportPresenceTravailleur

namespace rapportPresence {
// Groups rows by the text of iu_travailleur, in order of first appearance. Rows for A, B, A give
// two entries, A with jours 2 and B with jours 1. The row order chosen by the caller therefore
// decides the order of the summary table.
QList<Synthese> synthese(const Rows& lignes) {
  QList<Synthese> r;
  // Maps a worker to a position in r, not to a pointer, because appending to r may move its
  // elements.
  QHash<QString, qsizetype> rang;
  for (const Row& l : lignes) {
    const QString iu = enTexte::champ(l, "iu_travailleur");
    auto it = rang.constFind(iu);
    if (it == rang.constEnd()) {
      // The size is read before the append, so it equals the index the new entry is about to take.
      // Swapping these two steps would point one past it.
      it = rang.insert(iu, r.size());
      // The name is taken from the worker's first row; a different spelling in later rows is
      // ignored.
      r.append(Synthese{iu, enTexte::champ(l, "nom_travailleur")});
    }
    Synthese& s = r[*it];
    // Counts rows, so two rows on the same date add 2.
    ++s.jours;
    if (enTexte::champ(l, "statut_arrivee") == QLatin1String("retard")) {
      ++s.retards;
      bool ok = false;
      const int m = enTexte::champ(l, "minutes_ecart_arrivee").toInt(&ok);
      // Text that isn't a whole number adds no minutes, yet the lateness is still counted. Two
      // late rows holding "12" and "" give retards 2 and minRetard 12.
      s.minRetard += ok ? m : 0;
    }
    // Tested apart from the arrival, so one row can count both as late and as an early departure.
    if (enTexte::champ(l, "statut_depart") == QLatin1String("anticipe")) ++s.anticipes;
  }
  return r;
}

// Blocks appear in the order they are added, so moving a call here moves that part on the page.
// Empty heading fields fall back to fixed text for the company and to "Toutes" for the branch.
QByteArray pdf(const Rows& lignes, const Entete& e) {
  auto doc = rapportPdf::document(QStringLiteral("Rapport de présence des travailleurs"));
  const QString periode =
      e.debut.toString(formatsDate::kJour) + QStringLiteral(" au ") + e.fin.toString(formatsDate::kJour);
  doc->ajouterBloc(std::make_unique<rapportPresenceTravailleur::Boite>(
      QList<std::pair<QString, StylePdf>>{
          {e.entreprise.isEmpty() ? QStringLiteral("MERUVA") : e.entreprise,
           rapportPresenceTravailleur::styleTexte(16, true, Qt::white)},
          {QStringLiteral("Rapport de présence des travailleurs"),
           rapportPresenceTravailleur::styleTexte(11, false, Qt::white)},
          {QStringLiteral("Période : ") + periode,
           rapportPresenceTravailleur::styleTexte(10, false, Qt::white)},
          {QStringLiteral("Succursale : ") +
               (e.succursale.isEmpty() ? QStringLiteral("Toutes") : e.succursale),
           rapportPresenceTravailleur::styleTexte(10, false, Qt::white)}},
      QColor(0x00, 0x20, 0x60), QColor(), 12));
  doc->ajouter<EspacePdf>(12);
  // The notice doesn't end the report: both tables still follow, reduced to their header rows.
  if (lignes.isEmpty()) {
    doc->ajouterBloc(std::make_unique<rapportPresenceTravailleur::Boite>(
        QList<std::pair<QString, StylePdf>>{{QStringLiteral("Aucune présence enregistrée sur cette période."),
                                             rapportPresenceTravailleur::styleTexte(11)}},
        QColor(0xFF, 0xF3, 0xE0), QColor(0xFF, 0x98, 0x00), 10));
    doc->ajouter<EspacePdf>(12);
  }
  doc->ajouter<TextePdf>(QStringLiteral("Synthèse par travailleur"),
                         rapportPresenceTravailleur::styleTexte(12, true));
  doc->ajouter<EspacePdf>(4);
  QList<QStringList> s;
  for (const Synthese& x : synthese(lignes))
    s << QStringList{x.nom, QString::number(x.jours), QString::number(x.retards),
                     QString::number(x.minRetard), QString::number(x.anticipes)};
  doc->ajouterBloc(rapportPresenceTravailleur::tableau(
      {QStringLiteral("Travailleur"), QStringLiteral("Jours"), QStringLiteral("Retards"),
       QStringLiteral("Min. retard"), QStringLiteral("Départs anticipés")},
      s, 9));
  doc->ajouter<EspacePdf>(16);
  doc->ajouter<TextePdf>(QStringLiteral("Détail des présences"),
                         rapportPresenceTravailleur::styleTexte(12, true));
  doc->ajouter<EspacePdf>(4);
  QList<QStringList> d;
  d.reserve(lignes.size());
  // Keeps the order of the incoming rows. Empty times become a dash, and the status wording comes
  // from registrePresence::statutArrivee rather than from the raw field that synthese compares.
  for (const Row& l : lignes)
    d << QStringList{enTexte::champ(l, "date_presence"), enTexte::champ(l, "nom_travailleur"),
                     rapportPresenceTravailleur::ouTiret(enTexte::champ(l, "heure_arrivee")),
                     rapportPresenceTravailleur::ouTiret(enTexte::champ(l, "heure_retour")),
                     registrePresence::statutArrivee(l).texte};
  doc->ajouterBloc(rapportPresenceTravailleur::tableau(
      {QStringLiteral("Date"), QStringLiteral("Travailleur"), QStringLiteral("Arrivée"),
       QStringLiteral("Retour"), QStringLiteral("Statut arrivée")},
      d, 8.5));
  doc->ajouter<EspacePdf>(14);
  // A valid e.moment lets the caller fix the printed time; otherwise the clock is read here, while
  // the report is being built.
  doc->ajouter<TextePdf>(
      QStringLiteral("Édité le ") +
          (e.moment.isValid() ? e.moment : horloge::maintenant()).toString(formatsDate::kMomentA) +
          QStringLiteral(" par ") + e.nom,
      rapportPresenceTravailleur::styleTexte(8, false, QColor(0x75, 0x75, 0x75)));
  // Called last, once every block has been added to the document.
  return doc->produire();
}
}  // namespace rapportPresence
