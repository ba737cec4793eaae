#include "secteurs/transport/ticket_transport.h"

#include <QVariantList>

#include "core/en_texte.h"
#include "core/formats_date.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "impression/blocs_pdf.h"
#include "impression/document_pdf.h"
#include "recus/blocs_recu.h"
#include "recus/etat_cadre_impression.h"
#include "secteurs/transport/pieces_recu_transport.h"

namespace {
namespace ci = cadreImpression;
namespace prt = piecesRecuTransport;
}  // namespace

namespace ticketTransport {
namespace {
const QColor kBleu(0x00, 0x20, 0x60);
const QColor kVert(0x2E, 0x7D, 0x32);
const QColor kGris(0xD0, 0xD0, 0xD0);

// The ticket alone, or the total when the sale gave no ticket amount.
QVariant montantTransport(const QVariantMap& t) {
  const QVariant v = t.value(QStringLiteral("montant_transport"));
  return v.isValid() && !v.isNull() ? v : t.value(QStringLiteral("montant"));
}

// A plain amount and, when the ticket has a currency, a blank and the currency.
QString simpleDevise(const QVariant& montant, const QVariantMap& t) {
  const QString d = enTexte::champ(t, "devise");
  return ci::montantSimple(montant) + (d.isEmpty() ? QString() : QLatin1Char(' ') + d);
}
}  // namespace
}  // namespace ticketTransport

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
  return prt::contenuQr({enTexte::champ(t, "client"), ci::montantSimple(t.value(QStringLiteral("montant"))),
                         enTexte::champ(t, "destination"), enTexte::champ(t, "siege")},
                        moment);
}

QList<std::pair<QString, QString>> rangees(const QVariantMap& t) {
  return {{QStringLiteral("Passager : "), enTexte::champ(t, "client")},
          {QStringLiteral("Téléphone"), enTexte::champ(t, "telephone")},
          {QStringLiteral("Adresse"), enTexte::champ(t, "adresse")},
          {QStringLiteral("Destination"), enTexte::champ(t, "destination")},
          {QStringLiteral("Siège"), enTexte::champ(t, "siege")},
          {QStringLiteral("Montant"),
           montants::formatDeviseDevant(lecteurNombre::champ(t, "montant"), deviseTotal(t))}};
}

QByteArray _createPdfA4(const QVariantMap& t, const EtatCadreImpression& e, const QDateTime& moment) {
  const QString qr = contenuQr(t, moment);
  DocumentPdf doc(ci::formatA4());
  doc.setTitre(QStringLiteral("Ticket de transport"));
  prt::teteA4(doc, e, QStringLiteral("TICKET DE TRANSPORT"), qr, kBleu, moment, t);

  auto& tableau =
      prt::tableau(doc, QStringLiteral("Destination"), enTexte::champ(t, "destination"), 1, 2, kGris);
  tableau.ajouterLigne({QStringLiteral("Siège"), enTexte::champ(t, "siege")});
  const QList<ServiceTicket> services = _servicesDe(t);
  if (!services.isEmpty()) {
    tableau.ajouterLigne({QStringLiteral("Transport"), simpleDevise(montantTransport(t), t)});
    for (const ServiceTicket& s : services) tableau.ajouterLigne({s.libelle, simpleDevise(s.montant, t)});
  }
  doc.ajouter<EspacePdf>(20);

  prt::totalEtSignaturesA4(doc, QStringLiteral("MONTANT TOTAL"),
                           montants::formatFr(lecteurNombre::champ(t, "montant")), deviseTotal(t), kBleu,
                           kVert, e.operateur, enTexte::champ(t, "client"));
  doc.ajouter<EspacePdf>(20);
  doc.ajouter<FiletPdf>(1, kGris, false, 0);
  doc.ajouter<EspacePdf>(4);
  doc.ajouterBloc(genererQr(qr, 60));
  doc.ajouter<EspacePdf>(8);
  doc.ajouter<TextePdf>(QStringLiteral("Scannez pour vérifier"),
                        ci::style(9, false, AlignementPdf::centre, Qt::black, true));
  return doc.produire();
}

QByteArray _createPdfThermique(const QVariantMap& t, const EtatCadreImpression& e, const QDateTime& moment) {
  DocumentPdf doc(ci::formatRouleau());
  doc.setTitre(QStringLiteral("Ticket de transport"));
  ci::enteteRouleau(doc,
                    {e.logo, e.entreprise, e.adresse, e.telephone, QStringLiteral("TICKET DE TRANSPORT")});
  ci::rangeesRouleau(doc, {{QStringLiteral("Date:"), moment.toString(formatsDate::kMomentSecondes)},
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
        {QStringLiteral("Transport:"), simpleDevise(montantTransport(t), t)}};
    for (const ServiceTicket& s : services)
      lignes.append({s.libelle + QLatin1Char(':'), simpleDevise(s.montant, t)});
    ci::rangeesRouleau(doc, lignes);
  }
  doc.ajouter<FiletPdf>(0.5, Qt::black, false, 2);
  prt::finRouleau(doc, e, QStringLiteral("MONTANT"), montants::formatFr(lecteurNombre::champ(t, "montant")),
                  deviseTotal(t), contenuQr(t, moment));
  return doc.produire();
}

QString messagePartage(const QVariantMap& t, const QDateTime& moment) {
  const QString tirets(19, QLatin1Char('-'));
  const QStringList lignes{
      QStringLiteral("TICKET DE TRANSPORT"),
      tirets,
      QStringLiteral("Passager : ") + enTexte::champ(t, "client"),
      QStringLiteral("Tél: ") + enTexte::champ(t, "telephone"),
      QStringLiteral("Destination: ") + enTexte::champ(t, "destination"),
      QStringLiteral("Siège: ") + enTexte::champ(t, "siege"),
      QStringLiteral("Date: ") + moment.toString(formatsDate::kMoment),
      tirets,
      QStringLiteral("MONTANT: ") +
          montants::formatDeviseDevant(lecteurNombre::champ(t, "montant"), deviseTotal(t)),
      tirets,
      QStringLiteral("Merci de votre confiance")};
  return lignes.join(QLatin1Char('\n')) + QLatin1Char('\n');
}
}  // namespace ticketTransport
