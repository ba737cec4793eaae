/*
 * Turns the members' figures into a PDF and puts it on disk. _generatePdf gets the bytes from
 * document and the name from nomFichier, then writes the file; document stacks the firm's header
 * and adds the table that _buildDataTable fills line by line. Nothing is kept between calls: the
 * data and the choices come in as arguments. _savePdfToAppDirectory comes later and needs the path
 * of a file already written. A failed write or copy ends in an ErreurMeruva.
 */
#include "secteurs/cooperative/rapport_recouvrement_pdf.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QPainter>

#include "core/chemins.h"
#include "core/copie_travail.h"
#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/termes_secteur.h"
#include "impression/blocs_pdf.h"
#include "impression/blocs_recu_pdf.h"
#include "impression/document_pdf.h"

namespace rapportRecouvrementPdf {
namespace {

struct Cellule {
  QString texte;
  bool droite = false;
};

// The report's table: lines black and thin, the column titles only at its top, totals in bold.
class Tableau : public BlocPdf {
 public:
  struct Colonne {
    QString titre;
    double fixe = 0;
    double poids = 1;
    bool droite = false;
  };
  explicit Tableau(std::vector<Colonne> c) : _colonnes(std::move(c)) {}
  // Lines are drawn in the order they are added. A line with too few cells is completed with empty
  // ones by decouper.
  void ligne(QStringList cellules, bool gras, double taille) {
    _lignes.push_back({std::move(cellules), gras, taille});
  }

  // Measures now and paints later: each line becomes one slice, as high as its tallest cell plus a
  // margin of 4 above and below, so cells 10 and 22 high give a line of 30.
  DecoupePdf decouper(double largeur) const override {
    std::vector<std::pair<double, double>> fp;
    for (const Colonne& c : _colonnes) fp.emplace_back(c.fixe, c.poids);
    // Shared pointers, because the drawing closures outlive this call and all the slices use the
    // same widths.
    const auto largeurs = std::make_shared<std::vector<double>>(largeursColonnesPdf(fp, largeur, 0));
    DecoupePdf d;
    constexpr double kMarge = 4;
    for (const Ligne& l : _lignes) {
      auto textes = std::make_shared<std::vector<TexteMesurePdf>>();
      double h = 0;
      for (size_t i = 0; i < _colonnes.size(); ++i) {
        const StylePdf s{l.taille, l.gras, false, Qt::black,
                         _colonnes[i].droite ? AlignementPdf::droite : AlignementPdf::gauche};
        // The text is measured in the column's width less both margins, with a floor of 1 so that
        // a column narrower than 8 still gives a positive width.
        textes->push_back(mesurerTextePdf(i < size_t(l.cellules.size()) ? l.cellules[int(i)] : QString(), s,
                                          std::max(1.0, (*largeurs)[i] - 2 * kMarge)));
        h = std::max(h, textes->back().hauteur);
      }
      TranchePdf t;
      t.hauteur = h + 2 * kMarge;
      t.dessiner = [textes, largeurs, hauteur = t.hauteur](QPainter& p, double x, double y, double) {
        // Set again for each line, since other drawing may have changed the painter; without
        // NoBrush a leftover brush would fill the cells.
        p.setPen(QPen(Qt::black, 0.5));
        p.setBrush(Qt::NoBrush);
        double cx = x;
        for (size_t i = 0; i < textes->size(); ++i) {
          p.drawRect(QRectF(cx, y, (*largeurs)[i], hauteur));
          (*textes)[i].dessiner(p, cx + kMarge, y + kMarge);
          cx += (*largeurs)[i];
        }
      };
      d.tranches.push_back(std::move(t));
    }
    return d;
  }

 private:
  struct Ligne {
    QStringList cellules;
    bool gras;
    double taille;
  };
  std::vector<Colonne> _colonnes;
  std::vector<Ligne> _lignes;
};

}  // namespace
}  // namespace rapportRecouvrementPdf

namespace rapportRecouvrement {

// The label is for reading. The choice of columns compares the kind itself with kEpargne, so
// passing "Cotisation" on as a type would land in the credit layout.
QString libelle(const QString& type, const QString& secteur) {
  return estSecteur(secteur, u"ONG") && type == kEpargne ? QStringLiteral("Cotisation") : type;
}

QString titre(const QString& type, const QString& secteur, const QString& devise, const QString& produit) {
  return QStringLiteral("Rapport ") + libelle(type, secteur) + QStringLiteral(" - ") + devise +
         (produit.isEmpty() ? QStringLiteral(" - Tous produits") : QStringLiteral(" - ") + produit);
}

// Built from the kind and not from the label, so an "ONG" gets the same name as other sectors:
// "Épargne", "USD" and no product give "recouvrement_épargne_USD_tous.pdf" before nomFichierSur is
// applied.
QString nomFichier(const QString& type, const QString& devise, const QString& produit) {
  QString suffixe = produit.isEmpty() ? QStringLiteral("_tous") : QLatin1Char('_') + produit;
  suffixe.replace(QLatin1Char(' '), QLatin1Char('_'));
  return chemins::nomFichierSur(QStringLiteral("recouvrement_") + type.toLower() + QLatin1Char('_') + devise +
                                suffixe + QStringLiteral(".pdf"));
}

// Each Montant ties a column's title to the key of the member's figure and the key of its total,
// so the title, member and totals lines come from one list and stay aligned.
std::unique_ptr<BlocPdf> _buildDataTable(const Rows& membres, const QString& type,
                                         const QMap<QString, double>& totaux, const QString& produitIu,
                                         bool estCotisation) {
  const bool produit = !produitIu.isEmpty();
  struct Montant {
    const char* titre;
    const char* cle;    // empty: the rate cell
    const char* total;  // empty: an empty totals cell
  };
  // The contribution layout needs savings, a product and estCotisation together; other savings
  // take the three plain columns. Whatever is not kEpargne counts as credit, where a chosen
  // product reads solde_calcule and the view of all products reads solde.
  std::vector<Montant> m;
  if (type == kEpargne && produit && estCotisation)
    m = {{"Montant Cotisation", "montant_cotisation", "totalCotisation"},
         {"Total Dépôt", "total_depot", "totalDepot"},
         {"Total Retrait", "total_retrait", "totalRetrait"},
         {"Reste après Retrait", "reste_apres_retrait", "totalResteApresRetrait"},
         {"Reste Total", "reste_total", "totalResteTotal"}};
  else if (type == kEpargne)
    m = {{"Total Dépôt", "total_depot", "totalDepot"},
         {"Total Retrait", "total_retrait", "totalRetrait"},
         {"Solde", "solde", "totalSolde"}};
  else if (!produit)
    m = {{"Total Octroi", "total_octroi", "totalOctroi"},
         {"Taux %", "", ""},
         {"Intérêts", "valeur_taux", "totalValeurTaux"},
         {"Total Rembours", "total_rembours", "totalRembours"},
         {"Solde", "solde", "totalSolde"}};
  else
    m = {{"Total Octroi", "total_octroi", "totalOctroi"},
         {"Valeur Taux", "valeur_taux", "totalValeurTaux"},
         {"Total Crédit", "total_credit", "totalCreditTotal"},
         {"Total Rembours", "total_rembours", "totalRembours"},
         {"Solde", "solde_calcule", "totalSoldeCalcule"}};

  // Four columns come before the amounts; titres, the member lines and the totals line must keep
  // four leading cells too, or the amounts shift under the wrong titles.
  std::vector<rapportRecouvrementPdf::Tableau::Colonne> colonnes{{QStringLiteral("N°"), 30, 0},
                                                                 {QStringLiteral("Nom complet"), 0, 3},
                                                                 {QStringLiteral("Téléphone"), 0, 2},
                                                                 {QStringLiteral("Civilité"), 50, 0}};
  QStringList titres{QStringLiteral("N°"), QStringLiteral("Nom complet"), QStringLiteral("Téléphone"),
                     QStringLiteral("Civilité")};
  for (const Montant& c : m) {
    colonnes.push_back({QString::fromUtf8(c.titre), 0, 1.5, true});
    titres << QString::fromUtf8(c.titre);
  }
  auto t = std::make_unique<rapportRecouvrementPdf::Tableau>(std::move(colonnes));
  t->ligne(titres, true, 9);
  int n = 0;
  for (const Row& l : membres) {
    const QString nom = (enTexte::champ(l, "nom") + QLatin1Char(' ') + enTexte::champ(l, "postnom") +
                         QLatin1Char(' ') + enTexte::champ(l, "prenom"))
                            .trimmed();
    QStringList c{QString::number(++n), nom, enTexte::champ(l, "telephone"), enTexte::champ(l, "civilite")};
    for (const Montant& x : m)
      c << (*x.cle ? montants::formatFr(lecteurNombre::exiger(l.value(QString::fromLatin1(x.cle)),
                                                              QString::fromLatin1(x.cle)))
                   : montants::formatPourcent(
                         lecteurNombre::exiger(l.value(QStringLiteral("taux")), QStringLiteral("taux"))));
    t->ligne(c, false, 8);
  }
  QStringList tot{QStringLiteral("TOTAUX"), {}, {}, {}};
  // A key absent from totaux reads as 0 here, with no error, so the names in Montant must match
  // the map's keys exactly.
  for (const Montant& x : m)
    tot << (*x.total ? montants::formatFr(totaux.value(QString::fromLatin1(x.total))) : QString());
  t->ligne(tot, true, 9);
  return t;
}

// The table's columns follow d.produitIu while the title and header follow produit, so both must
// speak of the same choice: both empty, or both of one product. The printed date is the caller's
// moment.
QByteArray document(const Donnees& d, const QString& type, const QString& secteur, const QString& devise,
                    const QString& produit, const Entreprise& e, const QDateTime& moment) {
  FormatPdf format;
  format.largeur = 841.89;
  format.hauteur = 595.28;
  DocumentPdf doc(format.avecMarge(20));
  doc.setTitre(titre(type, secteur, devise, produit));
  auto entete = std::make_unique<PilePdf>();
  entete->ajouter<TextePdf>(e.nom, StylePdf{18, true});
  if (!e.adresse.isEmpty()) entete->ajouter<TextePdf>(e.adresse, StylePdf{12, false});
  if (!e.telephone.isEmpty())
    entete->ajouter<TextePdf>(QStringLiteral("Tél: ") + e.telephone, StylePdf{12, false});
  entete->ajouterBloc(std::make_unique<EspacePdf>(10));
  entete->ajouter<TextePdf>(QStringLiteral("SITUATION - ") + libelle(type, secteur), StylePdf{16, true});
  entete->ajouter<TextePdf>(QStringLiteral("Devise: ") + devise, StylePdf{12, false});
  entete->ajouter<TextePdf>(produit.isEmpty() ? QStringLiteral("Tous les produits / Catégories") : produit,
                            StylePdf{12, false});
  entete->ajouter<TextePdf>(QStringLiteral("Date: ") + moment.toString(formatsDate::kMoment),
                            StylePdf{10, false});
  entete->ajouterBloc(std::make_unique<FiletPdf>(0.6, Qt::black, false, 4));
  doc.setEntete(std::move(entete));
  doc.ajouterBloc(_buildDataTable(d.membres, type, d.totaux, d.produitIu, d.estCotisation));
  return doc.produire();
}

QString _generatePdf(const Donnees& d, const QString& type, const QString& secteur, const QString& devise,
                     const QString& produit, const Entreprise& e) {
  const QByteArray pdf = document(d, type, secteur, devise, produit, e, horloge::maintenant());
  const QString nom = nomFichier(type, devise, produit);
  const QString chemin = copieTravail::ecrireSous(pdf, nom);
  // An empty path is taken as a failed write; the message then names the place that was meant.
  if (chemin.isEmpty())
    throw ErreurMeruva(QStringLiteral("Écriture impossible: ") + QDir(copieTravail::dossier()).filePath(nom));
  return chemin;
}

QString _savePdfToAppDirectory(const QString& fichier, const QString& nom) {
  const QString dossier = chemins::dossierDocuments(QStringLiteral("Quovane"));
  if (dossier.isEmpty() || !QDir().mkpath(dossier))
    throw ErreurMeruva(QStringLiteral("Dossier Quovane inaccessible"));
  const QString cible = QDir(dossier).filePath(chemins::nomFichierSur(nom + QStringLiteral(".pdf")));
  // QFile::copy does not overwrite, so an earlier copy of the same name goes first. The result of
  // remove needs no test: if the old file stays, the copy fails and throws.
  QFile::remove(cible);
  if (!QFile::copy(fichier, cible)) throw ErreurMeruva(QStringLiteral("Copie impossible: ") + cible);
  return cible;
}

}  // namespace rapportRecouvrement
