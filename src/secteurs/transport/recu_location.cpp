#include "secteurs/transport/recu_location.h"

#include "core/en_texte.h"
#include "core/montants.h"
#include "impression/blocs_pdf.h"
#include "impression/codes_barres_pdf.h"
#include "impression/document_pdf.h"
#include "recus/blocs_recu.h"
#include "recus/etat_cadre_impression.h"

namespace {
namespace ci = cadreImpression;
const QColor kBleuRL(0x21, 0x96, 0xF3);
const QColor kVertRL(0x4C, 0xAF, 0x50);
const QColor kGrisRL(0xE0, 0xE0, 0xE0);

QString formeRL(const QVariantMap& r, const char* cle) {
  return montants::formatFr(ci::valeurSimple(r.value(QString::fromLatin1(cle))));
}

TableauPdf& tableauRL(DocumentPdf& doc, const QString& a, const QString& b, double poidsA, double poidsB) {
  auto& t = doc.ajouter<TableauPdf>(std::vector<ColonnePdf>{{a, 0, poidsA}, {b, 0, poidsB}});
  t.styleEntete = ci::style(11, true);
  t.styleCorps = ci::style(11);
  t.fondEntete = Qt::white;
  t.couleurBordure = kGrisRL;
  t.remplissage = 5;
  return t;
}
}  // namespace

namespace recuLocation {
QString devise(const QVariantMap& r) {
  const QString d = enTexte::champ(r, "devise");
  return d.isEmpty() ? QStringLiteral("USD") : d;
}

QString montant(const QVariantMap& r, const char* cle) {
  return devise(r) + QLatin1Char(' ') + formeRL(r, cle);
}

QString contenuQr(const QVariantMap& r, const QDateTime& moment) {
  return QStringList{enTexte::champ(r, "numero_contrat"), enTexte::champ(r, "client"),
                     formeRL(r, "total_paye"), formeRL(r, "reste"),
                     moment.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"))}
      .join(QLatin1Char('|'));
}

QList<std::pair<QString, QString>> rangees(const QVariantMap& r) {
  return {{QStringLiteral("N° Contrat :"), enTexte::champ(r, "numero_contrat")},
          {QStringLiteral("Client :"), enTexte::champ(r, "client")},
          {QStringLiteral("Téléphone :"), enTexte::champ(r, "telephone")},
          {QStringLiteral("Article :"), enTexte::champ(r, "article")},
          {QStringLiteral("Catégorie :"), enTexte::champ(r, "categorie")},
          {QStringLiteral("Type :"), enTexte::champ(r, "type_tarif")},
          {QStringLiteral("Quantité :"), enTexte::champ(r, "quantite")},
          {QStringLiteral("Début :"), enTexte::champ(r, "date_debut")},
          {QStringLiteral("Fin prévue :"), enTexte::champ(r, "date_fin_prevue")},
          {QStringLiteral("Total prévu :"), montant(r, "total_prevu")},
          {QStringLiteral("Total déjà payé :"), montant(r, "total_paye")},
          {QStringLiteral("Paiement aujourd'hui :"), montant(r, "montant_paye_maintenant")},
          {QStringLiteral("Reste à payer :"), montant(r, "reste")}};
}

QByteArray _createPdfA4(const QVariantMap& r, const EtatCadreImpression& e, const QDateTime& moment) {
  const auto d = AlignementPdf::droite, c = AlignementPdf::centre;
  const QString date = moment.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
  DocumentPdf doc(ci::formatA4());
  doc.setTitre(QStringLiteral("Reçu de location"));
  auto gauche = ci::firmeA4(e.logo, e.entreprise, e.adresse, e.telephone, kBleuRL);
  auto droite = std::make_unique<GroupePdf>();
  droite->ajouter<TextePdf>(QStringLiteral("REÇU DE LOCATION"), ci::style(18, true, d, kBleuRL));
  droite->ajouter<EspacePdf>(8);
  droite->ajouter<CodeBarresPdf>(SymboleCode::qr, contenuQr(r, moment), 80, 80, d);
  doc.ajouter<LignePdf>().colonne(std::move(gauche)).colonne(std::move(droite));
  doc.ajouter<FiletPdf>(2, kBleuRL, false, 0);
  doc.ajouter<EspacePdf>(20);
  doc.ajouter<LignePdf>()
      .colonne(ci::pile({{QStringLiteral("Date: ") + date, ci::style(11)},
                         {QStringLiteral("Opérateur: ") + e.operateur, ci::style(11)}}))
      .colonne(
          ci::pile({{QStringLiteral("Client: ") + enTexte::champ(r, "client"), ci::style(11, false, d)},
                    {QStringLiteral("Tél: ") + enTexte::champ(r, "telephone"), ci::style(11, false, d)}}));
  doc.ajouter<EspacePdf>(20);
  auto& t1 = tableauRL(doc, QStringLiteral("N° Contrat"), enTexte::champ(r, "numero_contrat"), 1, 2);
  for (const auto& [libelle, cle] :
       {std::pair{"Article", "article"}, std::pair{"Catégorie", "categorie"},
        std::pair{"Type tarif", "type_tarif"}, std::pair{"Durée", "quantite"},
        std::pair{"Date début", "date_debut"}, std::pair{"Date fin prévue", "date_fin_prevue"}})
    t1.ajouterLigne({QString::fromUtf8(libelle), enTexte::champ(r, cle)});
  doc.ajouter<EspacePdf>(20);
  auto& t2 = tableauRL(doc, QStringLiteral("Total prévu"), montant(r, "total_prevu"), 1, 1);
  t2.ajouterLigne({QStringLiteral("Total déjà payé"), montant(r, "total_paye")});
  t2.ajouterLigne({QStringLiteral("Paiement aujourd'hui"), montant(r, "montant_paye_maintenant")});
  t2.ajouterLigne({QStringLiteral("Reste à payer"), montant(r, "reste")});
  doc.ajouter<EspacePdf>(20);
  auto& boite = doc.ajouter<GroupePdf>();
  boite.carte(QColor(), kBleuRL, 2, 20).arrondi(8);
  boite.ajouter<TextePdf>(QStringLiteral("MONTANT ENCAISSÉ AUJOURD'HUI"), ci::style(16, true, c, kBleuRL));
  boite.ajouter<EspacePdf>(10);
  boite.ajouterBloc(ci::montantDevise(formeRL(r, "montant_paye_maintenant"), devise(r), 36, 24, 10, kVertRL));
  doc.ajouter<EspacePdf>(30);
  const QString trait(27, QLatin1Char('_'));
  doc.ajouter<LignePdf>()
      .colonne(ci::pile({{QStringLiteral("Signature du caissier"), ci::style(11)}}))
      .colonne(ci::pile({{QStringLiteral("Signature du client"), ci::style(11, false, d)}}));
  doc.ajouter<EspacePdf>(40);
  doc.ajouter<LignePdf>()
      .colonne(ci::pile({{trait, ci::style(11)}, {e.operateur, ci::style(11, true)}}))
      .colonne(ci::pile(
          {{trait, ci::style(11, false, d)}, {enTexte::champ(r, "client"), ci::style(11, true, d)}}));
  return doc.produire();
}

QByteArray _createPdfThermique(const QVariantMap& r, const EtatCadreImpression& e, const QDateTime& moment) {
  const auto c = AlignementPdf::centre;
  DocumentPdf doc(ci::formatRouleau());
  doc.setTitre(QStringLiteral("Reçu de location"));
  ci::enteteRouleau(doc, {e.logo, e.entreprise, e.adresse, e.telephone, QStringLiteral("REÇU DE LOCATION")});
  ci::rangeesRouleau(doc, {{QStringLiteral("N° Contrat:"), enTexte::champ(r, "numero_contrat")},
                           {QStringLiteral("Date:"), moment.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"))},
                           {QStringLiteral("Client:"), enTexte::champ(r, "client")},
                           {QStringLiteral("Tél:"), enTexte::champ(r, "telephone")},
                           {QStringLiteral("Article:"), enTexte::champ(r, "article")},
                           {QStringLiteral("Catégorie:"), enTexte::champ(r, "categorie")},
                           {QStringLiteral("Durée:"), enTexte::champ(r, "quantite") + QLatin1Char(' ') +
                                                          enTexte::champ(r, "type_tarif")},
                           {QStringLiteral("Début:"), enTexte::champ(r, "date_debut")},
                           {QStringLiteral("Fin prévue:"), enTexte::champ(r, "date_fin_prevue")}});
  doc.ajouter<FiletPdf>(0.5, Qt::black, false, 2);
  ci::rangeesRouleau(doc, {{QStringLiteral("Total prévu:"), montant(r, "total_prevu")},
                           {QStringLiteral("Total déjà payé:"), montant(r, "total_paye")},
                           {QStringLiteral("Paiement aujourd'hui:"), montant(r, "montant_paye_maintenant")},
                           {QStringLiteral("Reste à payer:"), montant(r, "reste")}});
  doc.ajouter<FiletPdf>(0.5, Qt::black, false, 2);
  auto& boite = doc.ajouter<GroupePdf>();
  boite.carte(QColor(), Qt::black, 1, 6);
  boite.ajouter<TextePdf>(QStringLiteral("MONTANT ENCAISSÉ"), ci::style(9, true, c));
  boite.ajouter<EspacePdf>(4);
  boite.ajouterBloc(
      ci::montantDevise(formeRL(r, "montant_paye_maintenant"), devise(r), 14, 12, 4, Qt::black));
  doc.ajouter<EspacePdf>(8);
  doc.ajouterBloc(generateQr(contenuQr(r, moment), 50));
  if (ci::mentionVisible(e.mention)) {
    doc.ajouter<EspacePdf>(8);
    doc.ajouter<TextePdf>(e.mention, ci::style(8, false, c, Qt::black, true));
  }
  doc.ajouter<FiletPdf>(0.5, Qt::black, false, 2);
  ci::creditsRouleau(doc, e);
  return doc.produire();
}

QString messagePartage(const QVariantMap& r, const EtatCadreImpression& e, const QDateTime& moment) {
  const QString tirets(19, QLatin1Char('-'));
  const QStringList l{QStringLiteral("REÇU DE LOCATION"),
                      tirets,
                      QStringLiteral("N° Contrat : ") + enTexte::champ(r, "numero_contrat"),
                      QStringLiteral("Client : ") + enTexte::champ(r, "client"),
                      QStringLiteral("Tél : ") + enTexte::champ(r, "telephone"),
                      QStringLiteral("Article : ") + enTexte::champ(r, "article"),
                      QStringLiteral("Période : ") + enTexte::champ(r, "date_debut") + QStringLiteral(" - ") +
                          enTexte::champ(r, "date_fin_prevue"),
                      tirets,
                      QStringLiteral("Total prévu : ") + montant(r, "total_prevu"),
                      QStringLiteral("Total déjà payé : ") + montant(r, "total_paye"),
                      QStringLiteral("Paiement aujourd'hui : ") + montant(r, "montant_paye_maintenant"),
                      QStringLiteral("Reste à payer : ") + montant(r, "reste"),
                      tirets,
                      QStringLiteral("Date : ") + moment.toString(QStringLiteral("dd/MM/yyyy HH:mm")),
                      QStringLiteral("Opérateur : ") + e.operateur,
                      QStringLiteral("Merci de votre confiance")};
  return l.join(QLatin1Char('\n')) + QLatin1Char('\n');
}
}  // namespace recuLocation
