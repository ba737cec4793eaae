/*
 * Lays out an A4 invoice from sales rows and handles its files on disk. The layout is a plain
 * function returning the PDF bytes, with a coroutine wrapper for callers that await it. The bytes
 * then go to a temporary file, from which a lasting copy can be made in the documents folder.
 * Failures come back in two ways: an exception carrying text for the user, or an empty optional
 * when the folder or the copy cannot be made.
 */
#include "recus/facture_service.h"

#include <QDebug>
#include <QDir>
#include <QFile>

#include "core/autorisations.h"
#include "core/chemins.h"
#include "core/copie_travail.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "impression/document_pdf.h"
#include "recus/blocs_recu.h"

namespace {
// One sales row with its amount already turned into a number, so that the table and the totals
// work from the same value.
struct LigneFactureA4 {
  QString produit;
  double totPv = 0;
  QString devise;
  QString date;
  QString heure;
};

// Takes the size as it is, without the receipt font scale that cadreImpression::style applies.
StylePdf styleFacture(double taille, bool gras = false, AlignementPdf alignement = AlignementPdf::gauche,
                      QColor couleur = Qt::black) {
  StylePdf s;
  s.taille = taille;
  s.gras = gras;
  s.couleur = couleur;
  s.alignement = alignement;
  return s;
}

}  // namespace

QCoro::Task<QString> FactureService::dossierStockageAppli() { co_return chemins::dossierDocuments(); }

// Most parameters are neighbouring strings of one type, so a swapped pair compiles without
// complaint: check the order at each call. A row whose amount cannot be read stays on the invoice
// and counts as 0.
QByteArray FactureService::miseEnPage(const QString& adresseEntreprise, const QString& adresseClient,
                                      const QString& nomClient, const QString& telClient,
                                      const QDateTime& date, const QString& entreprise, const QString& numero,
                                      const QString& telEntreprise, const Rows& lignes) {
  QList<LigneFactureA4> normales;
  for (const Row& l : lignes)
    normales << LigneFactureA4{l.value(QStringLiteral("produit")).toString(),
                               lecteurNombre::valeur(l.value(QStringLiteral("tot_pv"))).value_or(0),
                               l.value(QStringLiteral("devise")).toString(),
                               l.value(QStringLiteral("date_operation")).toString(),
                               l.value(QStringLiteral("heure")).toString()};
  qInfo().noquote() << QStringLiteral("Nombre ventes PDF : ") + QString::number(normales.size());
  // The first row is read only when there is one; an invoice without rows logs "null".
  qInfo().noquote() << QStringLiteral("Première vente PDF : ") +
                           (normales.isEmpty()
                                ? QStringLiteral("null")
                                : QStringLiteral("{produit: %1, tot_pv: %2, devise: %3, date_operation: "
                                                 "%4, heure: %5}")
                                      .arg(normales[0].produit)
                                      .arg(normales[0].totPv)
                                      .arg(normales[0].devise, normales[0].date, normales[0].heure));
  // In the order each currency is first met.
  QStringList devises;
  // QHash keeps no order, so the list beside it remembers the order for printing. Rows of 1000
  // CDF, 5 USD and 500 CDF give the list CDF, USD and the totals 1500 and 5.
  QHash<QString, double> totaux;
  for (const LigneFactureA4& l : normales) {
    // This test must come before the addition, because operator[] inserts the missing key and the
    // currency would then never reach the list.
    if (!totaux.contains(l.devise)) devises << l.devise;
    totaux[l.devise] += l.totPv;
  }

  // The margin is in points, about 7 mm, whereas cadreImpression::formatA4 converts its 20 from
  // millimetres.
  DocumentPdf doc(FormatPdf::a4(20));
  doc.setTitre(QStringLiteral("Facture ") + numero);
  doc.setPagination(true);
  auto entete = std::make_unique<GroupePdf>();
  // The row belongs to entete and is only borrowed here. It is filled before entete is moved into
  // the document.
  auto& rangee = entete->ajouter<LignePdf>(10);
  auto gauche = std::make_unique<GroupePdf>();
  gauche->ajouter<TextePdf>(entreprise.toUpper(), styleFacture(18, true));
  gauche->ajouter<TextePdf>(adresseEntreprise, styleFacture(10));
  gauche->ajouter<TextePdf>(QStringLiteral("Tél : ") + telEntreprise, styleFacture(10));
  auto droite = std::make_unique<GroupePdf>();
  droite->carte(QColor(0xEE, 0xEE, 0xEE), QColor(), 0, 8);
  droite->ajouter<TextePdf>(QStringLiteral("FACTURE"), styleFacture(14, true, AlignementPdf::droite));
  droite->ajouter<TextePdf>(QStringLiteral("N° ") + numero, styleFacture(10, false, AlignementPdf::droite));
  droite->ajouter<TextePdf>(date.toString(formatsDate::kMoment),
                            styleFacture(10, false, AlignementPdf::droite));
  rangee.colonne(std::move(gauche), 2);
  rangee.colonne(std::move(droite), 1);
  entete->ajouter<FiletPdf>(1, QColor(0x9E, 0x9E, 0x9E), false, 6);
  doc.setEntete(std::move(entete));

  // The document owns this card and hands back a reference, so its lines can be added after it has
  // taken its place in the page order.
  auto& client = doc.ajouter<GroupePdf>();
  client.carte(Qt::white, QColor(0xBD, 0xBD, 0xBD), 1, 8);
  client.ajouter<TextePdf>(QStringLiteral("INFORMATIONS CLIENT"),
                           styleFacture(10, true, AlignementPdf::gauche, QColor(0x19, 0x76, 0xD2)));
  client.ajouter<TextePdf>(QStringLiteral("Nom : ") + nomClient, styleFacture(10));
  // An address or telephone made only of spaces takes no line, and a kept one is printed
  // untrimmed. The name line above is printed even when the name is empty.
  if (!adresseClient.trimmed().isEmpty())
    client.ajouter<TextePdf>(QStringLiteral("Adresse : ") + adresseClient, styleFacture(10));
  if (!telClient.trimmed().isEmpty())
    client.ajouter<TextePdf>(QStringLiteral("Téléphone : ") + telClient, styleFacture(10));
  doc.ajouter<EspacePdf>(12);

  // Added first and set up through the reference; its styles and rows must all be in place before
  // produire is called at the end.
  auto& table = doc.ajouter<TableauPdf>(std::vector<ColonnePdf>{{QStringLiteral("Date"), 0, 2},
                                                                {QStringLiteral("Désignation"), 0, 3},
                                                                {QStringLiteral("Montant"), 0, 1.5}});
  table.styleEntete = styleFacture(10, true);
  table.styleCorps = styleFacture(9);
  table.fondEntete = QColor(0xE0, 0xE0, 0xE0);
  table.couleurBordure = Qt::black;
  table.remplissage = 5;
  for (const LigneFactureA4& l : normales)
    table.ajouterLigne(
        {l.date + QLatin1Char(' ') + l.heure, l.produit, montants::formatMontant(l.totPv, l.devise)});
  doc.ajouter<EspacePdf>(12);
  // Amounts in different currencies are never added together: there is one total line per
  // currency, and none when there are no rows.
  for (const QString& d : devises)
    doc.ajouter<TextePdf>(
        QStringLiteral("Total ") + d + QStringLiteral(" : ") + montants::formatMontant(totaux.value(d), d),
        styleFacture(11, true, AlignementPdf::droite));
  doc.ajouter<EspacePdf>(16);
  // styleFacture has no italic parameter, so the flag is set on the returned style.
  StylePdf merci = styleFacture(10);
  merci.italique = true;
  doc.ajouter<TextePdf>(QStringLiteral("Merci de votre confiance"), merci);
  return doc.produire();
}

// The arguments are taken by value so that the coroutine holds its own copies. Nothing is awaited
// inside, so the whole layout runs on the caller's thread.
QCoro::Task<QByteArray> FactureService::genererA4(QString adresseEntreprise, QString adresseClient,
                                                  QString nomClient, QString telClient, QDateTime date,
                                                  QString entreprise, QString numero, QString telEntreprise,
                                                  Rows lignes) {
  co_return miseEnPage(adresseEntreprise, adresseClient, nomClient, telClient, date, entreprise, numero,
                       telEntreprise, lignes);
}

// An empty path is how the write reports failure; turning it into an exception means a returned
// path is never empty.
QString FactureService::ecrireTemporaire(const QByteArray& pdf) {
  const QString temporaire = copieTravail::ecrire(pdf, QStringLiteral("facture"));
  if (temporaire.isEmpty()) throw ErreurMeruva(copieTravail::texteEchec());
  return temporaire;
}

// Permission is settled before the disk is touched. A refusal throws, while a folder or copy that
// cannot be made gives nullopt, so callers have both cases to handle.
QCoro::Task<std::optional<QString>> FactureService::sauvegarderCopie(QString temporaire) {
  if (!co_await Autorisations::accordee(Permission::Stockage))
    throw ErreurMeruva(QStringLiteral("Permission de stockage refusée"));
  const QString dossier = co_await dossierStockageAppli();
  // mkpath creates missing parent folders too and succeeds when the folder already exists, so
  // repeated saves pass.
  if (!QDir().mkpath(dossier + QStringLiteral("/Quovane"))) co_return std::nullopt;
  const QString copie = dossier + QStringLiteral("/Quovane/facture_") +
                        horloge::maintenant().toString(formatsDate::kFichier) + QStringLiteral(".pdf");
  // Two saves in one second keep the later one.
  QFile::remove(copie);
  // QFile::copy never overwrites, which is why any file of that name is removed first. If that
  // removal fails, the copy fails too and the result is nullopt.
  if (!QFile::copy(temporaire, copie)) co_return std::nullopt;
  co_return copie;
}
