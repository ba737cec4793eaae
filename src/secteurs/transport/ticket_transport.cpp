#include "secteurs/transport/ticket_transport.h"

#include <QVariantList>

#include "core/en_texte.h"
#include "core/lecteur_nombre.h"
#include "impression/blocs_pdf.h"
#include "impression/codes_barres_pdf.h"
#include "impression/document_pdf.h"
#include "recus/blocs_recu.h"
#include "recus/etat_cadre_impression.h"

namespace {
namespace ci = cadreImpression;
const QColor kBleuTT(0x00, 0x20, 0x60);
const QColor kVertTT(0x2E, 0x7D, 0x32);
const QColor kGrisTT(0xD0, 0xD0, 0xD0);

// The ticket alone, or the total when the sale gave no ticket amount.
QVariant montantTransportTT(const QVariantMap& t) {
  const QVariant v = t.value(QStringLiteral("montant_transport"));
  return v.isValid() && !v.isNull() ? v : t.value(QStringLiteral("montant"));
}

// A plain amount and, when the ticket has a currency, a blank and the currency.
QString simpleDeviseTT(const QVariant& montant, const QVariantMap& t) {
  const QString d = enTexte::champ(t, "devise");
  return ci::montantSimple(montant) + (d.isEmpty() ? QString() : QLatin1Char(' ') + d);
}
}  // namespace

namespace ticketTransport {

QList<ServiceTicket> _servicesDe(const QVariantMap& ticket) {
  const QVariant s = ticket.value(QStringLiteral("services"));
  QList<ServiceTicket> r;
  if (s.typeId() != QMetaType::QVariantList && s.typeId() != QMetaType::QStringList) return r;
  for (const QVariant& e : s.toList()) {
    if (e.typeId() != QMetaType::QVariantMap) continue;
    const QVariantMap m = e.toMap();
    const QVariant libelle = m.value(QStringLiteral("libelle"));
    const QVariant montant = m.value(QStringLiteral("montant"));
    r << ServiceTicket{libelle.isNull() ? QString() : libelle.toString(),
                       montant.isValid() && !montant.isNull() ? montant : QVariant(0)};
  }
  return r;
}

QString deviseTotal(const QVariantMap& ticket) {
  const QString d = enTexte::champ(ticket, "devise");
  return d.isEmpty() ? QStringLiteral("USD") : d;
}

QString contenuQr(const QVariantMap& t, const QDateTime& moment) {
  return QStringList{enTexte::champ(t, "client"), ci::montantSimple(t.value(QStringLiteral("montant"))),
                     enTexte::champ(t, "destination"), enTexte::champ(t, "siege"),
                     moment.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"))}
      .join(QLatin1Char('|'));
}

QList<std::pair<QString, QString>> rangees(const QVariantMap& t) {
  return {{QStringLiteral("Passager : "), enTexte::champ(t, "client")},
          {QStringLiteral("Téléphone"), enTexte::champ(t, "telephone")},
          {QStringLiteral("Adresse"), enTexte::champ(t, "adresse")},
          {QStringLiteral("Destination"), enTexte::champ(t, "destination")},
          {QStringLiteral("Siège"), enTexte::champ(t, "siege")},
          {QStringLiteral("Montant"),
           deviseTotal(t) + QLatin1Char(' ') + ci::montantFormate(lecteurNombre::champ(t, "montant"))}};
}

QByteArray _createPdfA4(const QVariantMap& t, const EtatCadreImpression& e, const QDateTime& moment) {
  const auto d = AlignementPdf::droite, c = AlignementPdf::centre;
  const QString qr = contenuQr(t, moment);
  DocumentPdf doc(ci::formatA4());
  doc.setTitre(QStringLiteral("Ticket de transport"));

  auto gauche = ci::firmeA4(e.logo, e.entreprise, e.adresse, e.telephone, kBleuTT);
  auto droite = std::make_unique<GroupePdf>();
  droite->ajouter<TextePdf>(QStringLiteral("TICKET DE TRANSPORT"), ci::style(18, true, d, kBleuTT));
  droite->ajouter<EspacePdf>(8);
  droite->ajouter<CodeBarresPdf>(SymboleCode::qr, qr, 80, 80, d);
  doc.ajouter<LignePdf>().colonne(std::move(gauche)).colonne(std::move(droite));
  doc.ajouter<FiletPdf>(2, kBleuTT, false, 0);
  doc.ajouter<EspacePdf>(20);

  doc.ajouter<LignePdf>()
      .colonne(ci::pile(
          {{QStringLiteral("Date: ") + moment.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")), ci::style(11)},
           {QStringLiteral("Opérateur: ") + e.operateur, ci::style(11)}}))
      .colonne(
          ci::pile({{QStringLiteral("Client: ") + enTexte::champ(t, "client"), ci::style(11, false, d)},
                    {QStringLiteral("Tél: ") + enTexte::champ(t, "telephone"), ci::style(11, false, d)}}));
  doc.ajouter<EspacePdf>(20);

  auto& tableau = doc.ajouter<TableauPdf>(std::vector<ColonnePdf>{{QStringLiteral("Destination"), 0, 1},
                                                                  {enTexte::champ(t, "destination"), 0, 2}});
  tableau.styleEntete = ci::style(11, true);
  tableau.styleCorps = ci::style(11);
  tableau.fondEntete = Qt::white;
  tableau.couleurBordure = kGrisTT;
  tableau.remplissage = 5;
  tableau.ajouterLigne({QStringLiteral("Siège"), enTexte::champ(t, "siege")});
  const QList<ServiceTicket> services = _servicesDe(t);
  if (!services.isEmpty()) {
    tableau.ajouterLigne({QStringLiteral("Transport"), simpleDeviseTT(montantTransportTT(t), t)});
    for (const ServiceTicket& s : services) tableau.ajouterLigne({s.libelle, simpleDeviseTT(s.montant, t)});
  }
  doc.ajouter<EspacePdf>(20);

  auto& boite = doc.ajouter<GroupePdf>();
  boite.carte(QColor(), kBleuTT, 2, 20).arrondi(8);
  boite.ajouter<TextePdf>(QStringLiteral("MONTANT TOTAL"), ci::style(16, true, c, kBleuTT));
  boite.ajouter<EspacePdf>(10);
  boite.ajouterBloc(ci::montantDevise(ci::montantFormate(lecteurNombre::champ(t, "montant")), deviseTotal(t),
                                      36, 24, 10, kVertTT));
  doc.ajouter<EspacePdf>(30);

  const QString trait(27, QLatin1Char('_'));
  doc.ajouter<LignePdf>()
      .colonne(ci::pile({{QStringLiteral("Signature du caissier"), ci::style(11)}}))
      .colonne(ci::pile({{QStringLiteral("Signature du client"), ci::style(11, false, d)}}));
  doc.ajouter<EspacePdf>(40);
  doc.ajouter<LignePdf>()
      .colonne(ci::pile({{trait, ci::style(11)}, {e.operateur, ci::style(11, true)}}))
      .colonne(ci::pile(
          {{trait, ci::style(11, false, d)}, {enTexte::champ(t, "client"), ci::style(11, true, d)}}));
  doc.ajouter<EspacePdf>(20);
  doc.ajouter<FiletPdf>(1, kGrisTT, false, 0);
  doc.ajouter<EspacePdf>(4);
  doc.ajouterBloc(generateQr(qr, 60));
  doc.ajouter<EspacePdf>(8);
  doc.ajouter<TextePdf>(QStringLiteral("Scannez pour vérifier"), ci::style(9, false, c, Qt::black, true));
  return doc.produire();
}

QByteArray _createPdfThermique(const QVariantMap& t, const EtatCadreImpression& e, const QDateTime& moment) {
  const auto c = AlignementPdf::centre;
  DocumentPdf doc(ci::formatRouleau());
  doc.setTitre(QStringLiteral("Ticket de transport"));
  ci::enteteRouleau(doc,
                    {e.logo, e.entreprise, e.adresse, e.telephone, QStringLiteral("TICKET DE TRANSPORT")});
  ci::rangeesRouleau(doc, {{QStringLiteral("Date:"), moment.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"))},
                           {QStringLiteral("ID:"), enTexte::champ(t, "facture")},
                           {QStringLiteral("Client:"), enTexte::champ(t, "client")},
                           {QStringLiteral("Téléphone:"), enTexte::champ(t, "telephone")},
                           {QStringLiteral("Destination:"), enTexte::champ(t, "destination")},
                           {QStringLiteral("Siège:"), enTexte::champ(t, "siege")},
                           {QStringLiteral("Opérateur:"), e.operateur}});
  const QList<ServiceTicket> services = _servicesDe(t);
  if (!services.isEmpty()) {
    doc.ajouter<FiletPdf>(0.5, Qt::black, false, 2);
    QList<std::pair<QString, QString>> lignes{
        {QStringLiteral("Transport:"), simpleDeviseTT(montantTransportTT(t), t)}};
    for (const ServiceTicket& s : services)
      lignes.append({s.libelle + QLatin1Char(':'), simpleDeviseTT(s.montant, t)});
    ci::rangeesRouleau(doc, lignes);
  }
  doc.ajouter<FiletPdf>(0.5, Qt::black, false, 2);
  auto& boite = doc.ajouter<GroupePdf>();
  boite.carte(QColor(), Qt::black, 1, 6);
  boite.ajouter<TextePdf>(QStringLiteral("MONTANT"), ci::style(9, true, c));
  boite.ajouter<EspacePdf>(4);
  boite.ajouterBloc(ci::montantDevise(ci::montantFormate(lecteurNombre::champ(t, "montant")), deviseTotal(t),
                                      14, 12, 4, Qt::black));
  doc.ajouter<EspacePdf>(8);
  doc.ajouterBloc(generateQr(contenuQr(t, moment), 50));
  if (ci::mentionVisible(e.mention)) {
    doc.ajouter<EspacePdf>(8);
    doc.ajouter<TextePdf>(e.mention, ci::style(8, false, c, Qt::black, true));
  }
  doc.ajouter<FiletPdf>(0.5, Qt::black, false, 2);
  ci::creditsRouleau(doc, e);
  return doc.produire();
}

QString messagePartage(const QVariantMap& t, const QDateTime& moment) {
  const QString tirets(19, QLatin1Char('-'));
  const QStringList lignes{QStringLiteral("TICKET DE TRANSPORT"),
                           tirets,
                           QStringLiteral("Passager : ") + enTexte::champ(t, "client"),
                           QStringLiteral("Tél: ") + enTexte::champ(t, "telephone"),
                           QStringLiteral("Destination: ") + enTexte::champ(t, "destination"),
                           QStringLiteral("Siège: ") + enTexte::champ(t, "siege"),
                           QStringLiteral("Date: ") + moment.toString(QStringLiteral("dd/MM/yyyy HH:mm")),
                           tirets,
                           QStringLiteral("MONTANT: ") + deviseTotal(t) + QLatin1Char(' ') +
                               ci::montantFormate(lecteurNombre::champ(t, "montant")),
                           tirets,
                           QStringLiteral("Merci de votre confiance")};
  return lignes.join(QLatin1Char('\n')) + QLatin1Char('\n');
}
}  // namespace ticketTransport
