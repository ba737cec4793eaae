/*
 * Prints the record of one consultation as a PDF. construire waits for the database, lire gathers
 * the consultation, its patient, the firm's header and the amounts into a FicheConsultation, and
 * pdf lays that out without further queries. The consultation is not a parameter: lire takes its
 * iu from the preference "facture", which therefore has to be set before construire runs. Currency
 * conversion is kept apart in montants, and the two-column table is drawn by a block of its own.
 */
#include "secteurs/hopital/fiche_consultation.h"

#include <QPainter>

#include "core/database_service.h"
#include "core/en_texte.h"
#include "core/entete_entreprise.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/preference.h"
#include "core/taux_change.h"
#include "impression/blocs_pdf.h"
#include "recus/totaux_facture.h"
#include "secteurs/hopital/soins_patient.h"

namespace ficheConsultation {
namespace {
// Label and value side by side, widths 1 to 2, every border ruled.
class TableauFiche : public BlocPdf {
 public:
  explicit TableauFiche(QList<std::pair<QString, QString>> lignes) : _lignes(std::move(lignes)) {}
  // Gives one slice per row, as tall as the taller of its two cells plus a margin above and below.
  // For a width of 540 the label cell takes 180 and the value cell 360, leaving 170 and 350 for
  // the text; texts 14 and 42 high make a slice of 52.
  DecoupePdf decouper(double largeur) const override {
    constexpr double kMarge = 5;
    const double gauche = largeur / 3;
    DecoupePdf d;
    for (const auto& [libelle, valeur] : _lignes) {
      const TexteMesurePdf l = mesurerTextePdf(libelle, {11, true}, gauche - 2 * kMarge);
      const TexteMesurePdf v = mesurerTextePdf(valeur, {11}, largeur - gauche - 2 * kMarge);
      TranchePdf t;
      t.hauteur = qMax(l.hauteur, v.hauteur) + 2 * kMarge;
      const double h = t.hauteur;
      // The measured texts, the split and the height are captured by value, because the slice is
      // drawn after decouper has returned and its locals are gone.
      t.dessiner = [l, v, gauche, h](QPainter& p, double x, double y, double w) {
        p.setPen(QPen(Qt::black, 0.6));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(x, y, gauche, h));
        p.drawRect(QRectF(x + gauche, y, w - gauche, h));
        l.dessiner(p, x + kMarge, y + kMarge);
        v.dessiner(p, x + gauche + kMarge, y + kMarge);
      };
      d.tranches.push_back(std::move(t));
    }
    return d;
  }

 private:
  QList<std::pair<QString, QString>> _lignes;
};
}  // namespace
}  // namespace ficheConsultation

namespace ficheConsultation {
// Converts only when `convertir` is exactly "oui" and the currency is USD, in any letter case and
// with outer spaces ignored; otherwise the amounts keep their value and currency. A cost of 20
// with 15 paid, at an effective rate of 2500, becomes 50000 and 37500 with 12500 left, in FC.
Montants montants(double cout, double paye, const QString& devise, const QString& convertir,
                  const QVariant& taux) {
  Montants m{cout, paye, 0, devise};
  if (convertir == QLatin1String("oui") && devise.trimmed().toUpper() == QLatin1String("USD")) {
    const double t = tauxChange::effectif(taux);
    m.cout = montants::arrondi(cout * t);
    m.paye = montants::arrondi(paye * t);
    m.devise = QStringLiteral("FC");
  }
  // Subtracts cents after the conversion, so the three printed amounts agree with one another. In
  // doubles 0.3 - 0.1 gives 0.19999999999999998; in cents 30 - 10 gives 20, hence 0.2. The result
  // is negative when more was paid than the cost.
  m.reste = double(montants::centimes(m.cout) - montants::centimes(m.paye)) / 100.0;
  return m;
}

// An empty result stands for a missing consultation as well as for a missing patient, and
// construire answers both with the same message.
std::optional<FicheConsultation> lire(const QDateTime& moment) {
  auto& db = DatabaseService::instance();
  const QString facture = preference::texte(QStringLiteral("facture")),
                idm = preference::texte(QStringLiteral("idm")),
                idSuc = preference::texte(QStringLiteral("idsuc"));
  // The cost comes back under the alias `total`, the name by which it is read further down.
  const Rows c = db.rawQuery(
      QStringLiteral(
          "SELECT  id_patient,iu, nom, prenom, cout_consultation AS total, montant_paye, medecin, "
          "date_consultation, motif_consultation,symptomes,examens_cliniques,diagnostic,traitement,"
          "examens_complementaires,type_consultation,statut_paiement,mode_paiement,heure_prochain,"
          "observations,prochaine_consultation,examens_physique,antecedents FROM consultations WHERE iu "
          "= ? AND idm=? AND id_suc=? LIMIT 1"),
      {facture, idm, idSuc});
  if (c.isEmpty()) return std::nullopt;
  // This reference, like `pa` below, points into its query result, so both results must stay in
  // scope until the lines are built.
  const Row& k = c.first();
  const Rows p =
      db.rawQuery(QStringLiteral("SELECT nom, prenom, date_naissance, genre, telephone FROM patients "
                                 "WHERE iu = ? AND idm=? AND id_suc=? LIMIT 1"),
                  {k.value(QStringLiteral("id_patient")), idm, idSuc});
  if (p.isEmpty()) return std::nullopt;
  const Row& pa = p.first();

  FicheConsultation f;
  const EnteteEntreprise ent = EnteteEntreprise::lire();
  f.entreprise = ent.entreprise;
  f.succursale = ent.succursale;
  f.info = ent.info;
  f.adresse = ent.adresse;
  f.telephone = ent.telephone;
  f.agent = ent.nom;
  f.date = moment.toString(formatsDate::kMomentDocument);
  f.numero = facture;
  f.medecin = enTexte::champ(k, "medecin");
  f.pied = preference::estOui(QStringLiteral("meruva"));
  const Montants m = montants(lecteurNombre::champ(k, "total"), lecteurNombre::champ(k, "montant_paye"),
                              preference::texte(QStringLiteral("devise")),
                              preference::texte(QStringLiteral("convertir_enfc")), tauxChange::preference());
  // Prints an amount with the currency held in m, which is FC after a conversion, rather than with
  // the preference's.
  const auto somme = [&m](double v) { return montants::formatMontant(v, m.devise); };
  // The list order is the printed order. An empty field still gets its row, with the label alone,
  // so the sheet has the same rows for every consultation.
  f.lignes = {
      {QStringLiteral("Patient(e) : "),
       enTexte::champ(pa, "nom") + QLatin1Char(' ') + enTexte::champ(pa, "prenom")},
      {QStringLiteral("Civilité : "), enTexte::champ(pa, "genre")},
      {QStringLiteral("Date de naissance : "), enTexte::champ(pa, "date_naissance")},
      {QStringLiteral("Téléphone : "), enTexte::champ(pa, "telephone")},
      {QStringLiteral("Date de la Consultation: "), enTexte::champ(k, "date_consultation")},
      {QStringLiteral("Motif de la Consultation : "), enTexte::champ(k, "motif_consultation")},
      {QStringLiteral("Antécédents Médicaux : "), enTexte::champ(k, "antecedents")},
      {QStringLiteral("Symptômes Actuels: "), enTexte::champ(k, "symptomes")},
      {QStringLiteral("Examens Cliniques"), enTexte::champ(k, "examens_cliniques")},
      {QStringLiteral("Examens Physique"), enTexte::champ(k, "examens_physique")},
      {QStringLiteral("Diagnostic"), enTexte::champ(k, "diagnostic")},
      {QStringLiteral("Traitement proposé"), enTexte::champ(k, "traitement")},
      {QStringLiteral("Examens Complémentaires"), enTexte::champ(k, "examens_complementaires")},
      {QStringLiteral("Type de Consultation"), enTexte::champ(k, "type_consultation")},
      {QStringLiteral("Observations"), enTexte::champ(k, "observations")},
      {QStringLiteral("Date de Prochaine Consultation"), enTexte::champ(k, "prochaine_consultation")},
      {QStringLiteral("Heure de Prochain RDV"), enTexte::champ(k, "heure_prochain")},
      {QStringLiteral("Coût de consultation "), somme(m.cout)},
      {QStringLiteral("Total payé "), somme(m.paye)},
      {QStringLiteral("Reste à payer "), somme(m.reste)},
      {QStringLiteral("Statut de Paiement"), enTexte::champ(k, "statut_paiement")},
      {QStringLiteral("Mode de Paiement"), enTexte::champ(k, "mode_paiement")},
  };
  return f;
}

QByteArray pdf(const FicheConsultation& f, const FormatPdf& format) {
  DocumentPdf doc(format.avecMarge(10));
  doc.setTitre(QStringLiteral("Fiche de Consultation"));
  const auto centre = [](double taille, bool gras) {
    return StylePdf{taille, gras, false, Qt::black, AlignementPdf::centre};
  };
  doc.ajouter<TextePdf>(f.entreprise, centre(18, true));
  // When the branch bears the firm's own name, its line is left out so that the name is not
  // printed twice.
  if (f.succursale != f.entreprise)
    doc.ajouter<TextePdf>(QStringLiteral("Succursale : ") + f.succursale, centre(16, true));
  doc.ajouter<TextePdf>(QStringLiteral("Fiche de Consultation"), centre(14, true));
  doc.ajouter<FiletPdf>();
  for (const QString& l : {f.info, QStringLiteral("Adresse : ") + f.adresse,
                           QStringLiteral("Téléphone : ") + f.telephone, QStringLiteral("Agent : ") + f.agent,
                           QStringLiteral("Date : ") + f.date, QStringLiteral("Numéro : ") + f.numero})
    doc.ajouter<TextePdf>(l, StylePdf{15});
  doc.ajouter<EspacePdf>(10);
  doc.ajouter<TableauFiche>(f.lignes);
  doc.ajouter<EspacePdf>(10);
  doc.ajouter<TextePdf>(QStringLiteral("Signature du Médecin"), centre(15, false));
  doc.ajouter<TextePdf>(f.medecin, centre(15, false));
  doc.ajouter<EspacePdf>(20);
  if (f.pied) {
    doc.ajouter<FiletPdf>();
    doc.ajouter<TextePdf>(QStringLiteral("Application: MERUVA"), centre(12, false));
    doc.ajouter<TextePdf>(QStringLiteral("par Quovane"), centre(10, false));
  }
  return doc.produire();
}

QCoro::Task<QByteArray> construire(FormatPdf format) {
  co_await DatabaseService::instance().database();
  // Read after the wait, so the sheet carries the time at which its data was read and not the time
  // of the request.
  const std::optional<FicheConsultation> f = lire(horloge::maintenant());
  if (!f) throw RefusHopital(QStringLiteral("Consultation introuvable."));
  co_return pdf(*f, format);
}
}  // namespace ficheConsultation
