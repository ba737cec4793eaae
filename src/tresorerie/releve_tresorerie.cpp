#include "tresorerie/releve_tresorerie.h"

#include <QLocale>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "impression/blocs_pdf.h"
#include "impression/document_pdf.h"
#include "impression/format_pdf.h"

QString montantTreso(double montant) {
  static const QLocale fr(QLocale::French, QLocale::France);
  const double arrondi = std::round(montant * 100) / 100;
  QString s = fr.toString(arrondi == 0 ? 0.0 : arrondi, 'f', 2);
  const QString virgule = fr.decimalPoint();
  if (s.endsWith(virgule + QStringLiteral("00")))
    s.chop(3);
  else if (s.endsWith(QLatin1Char('0')) && s.contains(virgule))
    s.chop(1);
  return s;
}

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
  for (const QString& d : devises) parts << montantTreso(montants.value(d)) + QLatin1Char(' ') + d;
  return parts.join(QStringLiteral("   |   "));
}

QList<QStringList> lignesTableau(const RapportTresorerie& rapport) {
  QMap<QString, double> solde = rapport.ouverture;
  QList<QStringList> lignes;
  int n = 0;
  for (const Row& m : rapport.mouvements) {
    const QString devise = m.value(QStringLiteral("devise")).toString();
    const double montant = TresorerieService::enDouble(m.value(QStringLiteral("montant")));
    const bool entree = m.value(QStringLiteral("sens")).toString() == QLatin1String("entree");
    solde[devise] += entree ? montant : -montant;
    lignes << QStringList{QString::number(++n),
                          m.value(QStringLiteral("date_operation")).toString(),
                          m.value(QStringLiteral("heure")).toString(),
                          TresorerieService::typeFr(m.value(QStringLiteral("type")).toString()),
                          m.value(QStringLiteral("libelle")).toString(),
                          m.value(QStringLiteral("contrepartie_nom")).toString(),
                          devise,
                          entree ? montantTreso(montant) : QString(),
                          entree ? QString() : montantTreso(montant),
                          montantTreso(solde.value(devise))};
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
      std::vector<ColonnePdf> colonnes{{QStringLiteral("N°"), 28},
                                       {QStringLiteral("Date"), 58},
                                       {QStringLiteral("Heure"), 44},
                                       {QStringLiteral("Type"), 0, 1.1},
                                       {QStringLiteral("Libelle"), 0, 1.8},
                                       {QStringLiteral("Contrepartie"), 0, 1.2},
                                       {QStringLiteral("Devise"), 38},
                                       {QStringLiteral("Entree"), 0, 0.8, AlignementPdf::droite},
                                       {QStringLiteral("Sortie"), 0, 0.8, AlignementPdf::droite},
                                       {QStringLiteral("Solde"), 0, 0.9, AlignementPdf::droite}};
      auto& t = doc.ajouter<TableauPdf>(std::move(colonnes));
      t.styleEntete = StylePdf{8, true};
      t.styleCorps = StylePdf{8};
      t.fondEntete = QColor(0xE0, 0xE0, 0xE0);
      t.couleurBordure = QColor(0x75, 0x75, 0x75);
      t.remplissage = 3;
      for (const QStringList& l : lignesTableau(r)) t.ajouterLigne(l);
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

}  // namespace releveTreso
