#include "tresorerie/releve_tresorerie.h"

#include <qcoro/qcorofuture.h>

#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <cmath>

#include "core/montants.h"
#include "impression/blocs_pdf.h"
#include "impression/document_pdf.h"
#include "impression/format_pdf.h"
#include "impression/polices_pdf.h"

namespace {
constexpr double kMargeReleve = 24;

// The account's name on a light grey band across the page.
class BandeCompteReleve : public BlocPdf {
 public:
  explicit BandeCompteReleve(QString texte) : _texte(std::move(texte)) {}
  DecoupePdf decouper(double largeur) const override {
    const StylePdf style{12, true};
    const TexteMesurePdf t = mesurerTextePdf(_texte, style, largeur - 10);
    DecoupePdf d;
    d.tranches.push_back({t.hauteur + 10, [t](QPainter& p, double x, double y, double l) {
                            p.fillRect(QRectF(x, y, l, t.hauteur + 10), QColor(0xEE, 0xEE, 0xEE));
                            t.dessiner(p, x + 5, y + 5);
                          }});
    return d;
  }

 private:
  QString _texte;
};

// The movement table: the header once, then one row per movement. A cell that fits on one line (nearly
// all of them) is measured and drawn as a plain line, which keeps a statement of thousands of rows fast;
// a longer one wraps.
class TableauReleve : public BlocPdf {
 public:
  explicit TableauReleve(QList<QStringList> lignes) : _lignes(std::move(lignes)) {}

  DecoupePdf decouper(double largeur) const override {
    static const struct {
      const char* titre;
      double fixe, poids;
      bool droite;
    } kColonnes[] = {{"N°", 28, 1, false},     {"Date", 58, 1, false},     {"Heure", 44, 1, false},
                     {"Type", 0, 1.1, false},  {"Libelle", 0, 1.8, false}, {"Contrepartie", 0, 1.2, false},
                     {"Devise", 38, 1, false}, {"Entree", 0, 0.8, true},   {"Sortie", 0, 0.8, true},
                     {"Solde", 0, 0.9, true}};
    std::vector<std::pair<double, double>> gabarits;
    QStringList titres;
    for (const auto& c : kColonnes) {
      gabarits.emplace_back(c.fixe, c.poids);
      titres << QString::fromUtf8(c.titre);
    }
    auto largeurs = std::make_shared<std::vector<double>>(largeursColonnesPdf(gabarits, largeur, 0));
    auto droites = std::make_shared<std::vector<bool>>();
    for (const auto& c : kColonnes) droites->push_back(c.droite);
    DecoupePdf d;
    d.tranches.reserve(size_t(_lignes.size()) + 1);
    d.tranches.push_back(ligne(titres, largeurs, droites, true));
    for (const QStringList& l : _lignes) d.tranches.push_back(ligne(l, largeurs, droites, false));
    return d;
  }

 private:
  static constexpr double kPad = 3;

  static TranchePdf ligne(const QStringList& cellules, const std::shared_ptr<std::vector<double>>& largeurs,
                          const std::shared_ptr<std::vector<bool>>& droites, bool entete) {
    static const QFont corps = polices_pdf::police(8);
    static const QFont gras = polices_pdf::police(8, true);
    static const QFontMetricsF mesureCorps(corps, appareilMesurePdf());
    static const QFontMetricsF mesureGras(gras, appareilMesurePdf());
    const QFontMetricsF& m = entete ? mesureGras : mesureCorps;
    // Cells too wide for one line are laid out with wrapping; the others are drawn as they are, from
    // their baseline.
    auto longues = std::make_shared<std::vector<std::optional<TexteMesurePdf>>>(largeurs->size());
    auto departs = std::make_shared<std::vector<double>>(largeurs->size(), kPad);
    double hauteur = m.height();
    for (size_t i = 0; i < largeurs->size(); ++i) {
      const QString t = cellules.value(int(i));
      const double place = std::max(1.0, (*largeurs)[i] - 2 * kPad);
      const double avance = m.horizontalAdvance(t);
      if (avance <= place) {
        if ((*droites)[i]) (*departs)[i] = (*largeurs)[i] - kPad - avance;
        continue;
      }
      StylePdf style{8, entete};
      style.alignement = (*droites)[i] ? AlignementPdf::droite : AlignementPdf::gauche;
      (*longues)[i] = mesurerTextePdf(t, style, place);
      hauteur = std::max(hauteur, (*longues)[i]->hauteur);
    }
    hauteur += 2 * kPad;
    const double ligneDeBase = kPad + m.ascent();
    TranchePdf t;
    t.hauteur = hauteur;
    t.lieeALaSuivante = entete;
    t.dessiner = [cellules, largeurs, departs, longues, hauteur, entete, ligneDeBase](QPainter& p, double x,
                                                                                      double y, double l) {
      if (entete) p.fillRect(QRectF(x, y, l, hauteur), QColor(0xE0, 0xE0, 0xE0));
      p.setPen(QPen(QColor(0x75, 0x75, 0x75), 0.5));
      p.setBrush(Qt::NoBrush);
      p.drawRect(QRectF(x, y, l, hauteur));
      double cx = x;
      for (size_t i = 0; i + 1 < largeurs->size(); ++i) {
        cx += (*largeurs)[i];
        p.drawLine(QPointF(cx, y), QPointF(cx, y + hauteur));
      }
      p.setFont(entete ? gras : corps);
      p.setPen(Qt::black);
      cx = x;
      for (size_t i = 0; i < largeurs->size(); ++i) {
        if ((*longues)[i])
          (*longues)[i]->dessiner(p, cx + kPad, y + kPad);
        else if (!cellules.value(int(i)).isEmpty())
          p.drawText(QPointF(cx + (*departs)[i], y + ligneDeBase), cellules.value(int(i)));
        cx += (*largeurs)[i];
      }
    };
    return t;
  }

  QList<QStringList> _lignes;
};

QStringList triees(QStringList l) {
  std::sort(l.begin(), l.end());
  return l;
}

void texteReleve(DocumentPdf& doc, const QString& t, StylePdf style = {10}) {
  doc.ajouter<TextePdf>(t, style);
}
}  // namespace

namespace releveTreso {

QString ligneDevises(const QMap<QString, double>& montants, const QStringList& devises) {
  if (devises.isEmpty()) return QStringLiteral("0");
  QStringList parts;
  for (const QString& d : devises) parts << montants::formatMontantDocument(montants.value(d), d);
  return parts.join(QStringLiteral("   |   "));
}

QList<QStringList> lignesTableau(const RapportTresorerie& rapport) {
  QMap<QString, double> solde = rapport.ouverture;
  QList<QStringList> lignes;
  int n = 0;
  for (const MouvementReleve& m : rapport.mouvements) {
    const bool entree = m.sens == QLatin1String("entree");
    solde[m.devise] += entree ? m.montant : -m.montant;
    lignes << QStringList{QString::number(++n),
                          m.dateOperation,
                          m.heure,
                          TresorerieService::typeFr(m.type),
                          m.libelle,
                          m.contrepartieNom,
                          m.devise,
                          entree ? montants::formatMontantDocument(m.montant) : QString(),
                          entree ? QString() : montants::formatMontantDocument(m.montant),
                          montants::formatMontantDocument(solde.value(m.devise))};
  }
  return lignes;
}

QByteArray construire(const EnteteReleveTreso& e, const QList<SectionRapportTreso>& sections) {
  FormatPdf a4 = FormatPdf::a4(kMargeReleve);
  std::swap(a4.largeur, a4.hauteur);
  DocumentPdf doc(a4);
  doc.setTitre(QStringLiteral("RAPPORT DE TRESORERIE"));
  texteReleve(doc, QStringLiteral("RAPPORT DE TRESORERIE"), {16, true});
  doc.ajouter<EspacePdf>(4);
  if (!e.entreprise.isEmpty()) texteReleve(doc, e.entreprise, {12, true});
  if (!e.adresse.isEmpty()) texteReleve(doc, e.adresse);
  if (!e.telephone.isEmpty()) texteReleve(doc, QStringLiteral("Tel : ") + e.telephone);
  doc.ajouter<EspacePdf>(6);
  texteReleve(doc, QStringLiteral("Periode : du ") + e.debut + QStringLiteral(" au ") + e.fin);
  texteReleve(doc, QStringLiteral("Portee : ") + e.portee);
  texteReleve(doc, QStringLiteral("Edite par : ") + e.editePar);
  doc.ajouter<EspacePdf>(12);

  QMap<QString, double> totOuverture, totEntrees, totSorties, totCloture;
  for (const SectionRapportTreso& s : sections) {
    const RapportTresorerie& r = s.rapport;
    const QStringList devises = triees(r.devises());
    const QMap<QString, double> entrees = r._totaux(QStringLiteral("entree"));
    const QMap<QString, double> sorties = r._totaux(QStringLiteral("sortie"));
    const QMap<QString, double> cloture = r.cloture();
    doc.ajouter<BandeCompteReleve>(s.nom.isEmpty() ? QStringLiteral("Compte ") + s.compteIu : s.nom);
    doc.ajouter<EspacePdf>(4);
    texteReleve(doc, QStringLiteral("Solde d'ouverture : ") + ligneDevises(r.ouverture, devises));
    doc.ajouter<EspacePdf>(6);
    if (r.mouvements.isEmpty()) {
      StylePdf italique{10};
      italique.italique = true;
      texteReleve(doc, QStringLiteral("Aucun mouvement sur la periode."), italique);
    } else {
      doc.ajouter<TableauReleve>(lignesTableau(r));
    }
    doc.ajouter<EspacePdf>(6);
    texteReleve(doc, QStringLiteral("Entrees : ") + ligneDevises(entrees, devises));
    texteReleve(doc, QStringLiteral("Sorties : ") + ligneDevises(sorties, devises));
    texteReleve(doc, QStringLiteral("Solde de cloture : ") + ligneDevises(cloture, devises), {10, true});
    doc.ajouter<EspacePdf>(14);
    for (const QString& d : r.devises()) {
      totOuverture[d] += r.ouverture.value(d);
      totEntrees[d] += entrees.value(d);
      totSorties[d] += sorties.value(d);
      totCloture[d] += cloture.value(d);
    }
  }
  if (sections.size() >= 2) {
    QStringList toutes = totOuverture.keys() + totEntrees.keys() + totSorties.keys() + totCloture.keys();
    toutes.removeDuplicates();
    toutes = triees(toutes);
    doc.ajouter<FiletPdf>(0.6, QColor(0x75, 0x75, 0x75));
    texteReleve(doc, QStringLiteral("TOTAL DE LA TRESORERIE"), {13, true});
    doc.ajouter<EspacePdf>(4);
    texteReleve(doc, QStringLiteral("Ouverture : ") + ligneDevises(totOuverture, toutes));
    texteReleve(doc, QStringLiteral("Entrees : ") + ligneDevises(totEntrees, toutes));
    texteReleve(doc, QStringLiteral("Sorties : ") + ligneDevises(totSorties, toutes));
    texteReleve(doc, QStringLiteral("Cloture : ") + ligneDevises(totCloture, toutes), {10, true});
  }
  return doc.produire();
}

QCoro::Task<QByteArray> construireHorsFil(EnteteReleveTreso entete, QList<SectionRapportTreso> sections) {
  // The font database is filled here, on the UI thread, before the worker measures text.
  polices_pdf::famille();
  co_return co_await QtConcurrent::run(&construire, std::move(entete), std::move(sections));
}

}  // namespace releveTreso
