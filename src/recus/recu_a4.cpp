#include "recus/recu_a4.h"

#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/termes_secteur.h"
#include "impression/document_pdf.h"
#include "recus/blocs_recu.h"
#include "recus/entrees_recu.h"

namespace {
const QString kOuiA4 = QStringLiteral("oui");
const QColor kBleuFonce(0x0D, 0x47, 0xA1);
const QColor kBleu(0x15, 0x65, 0xC0);
const QColor kGris(0x61, 0x61, 0x61);
const QColor kGrisFonce(0x42, 0x42, 0x42);

StylePdf styleA4(double taille, bool gras = false, QColor couleur = Qt::black,
                 AlignementPdf a = AlignementPdf::gauche, bool italique = false) {
  return {taille, gras, italique, couleur, a};
}

// Label, a 4 pt gap and the value in the rest of the width; 8 pt; 2 pt below.
void _infoRowCompact(GroupePdf& g, const QString& libelle, const QString& valeur, bool isBold = false) {
  auto& l = g.ajouter<LignePdf>(4);
  l.colonne(std::make_unique<TextePdf>(libelle, styleA4(8, isBold, kGrisFonce)), 1);
  l.colonne(std::make_unique<TextePdf>(valeur, styleA4(8, isBold)), 2.2);
  g.ajouter<EspacePdf>(2);
}

QString montantTotalA4(double montant, const QString& devise, bool convertir, double taux) {
  const double v = convertir ? montant * taux : montant;
  const bool dollars = devise.trimmed().toUpper() == QLatin1String("USD") && !convertir;
  return montants::formatMontant(v, dollars ? QStringLiteral("$") : QStringLiteral("FC"));
}

void _totalRowCompact(GroupePdf& g, const QString& libelle, const QString& devise, bool convertir,
                      double montant, double taux, bool isTotal = false) {
  const QColor c = isTotal ? kBleuFonce : QColor(Qt::black);
  g.ajouterBloc(LignePdf::libelleValeur(libelle, montantTotalA4(montant, devise, convertir, taux),
                                        styleA4(9, isTotal, c)));
  g.ajouter<EspacePdf>(3);
}

void _totalRowCompactConversion(GroupePdf& g, const QString& libelle, const QString& devise, double montant) {
  g.ajouterBloc(LignePdf::libelleValeur(libelle, montantTotalA4(montant, devise, false, 1),
                                        styleA4(9, true, QColor(0x75, 0x75, 0x75))));
  g.ajouter<EspacePdf>(3);
}

QString formatTableauA4(const EntreesTicket& e, double v, const QString& deviseSpecifique = {}) {
  const QString s = deviseSpecifique.isEmpty() ? e.totaux.suffixeAffichage() : deviseSpecifique;
  return montants::formatTableau(v, s);
}

QString formatDetteA4(const EntreesTicket& e, double v) {
  return montants::formatMontantDocument(v, e.totaux.suffixeDette());
}

void bloc1Entete(DocumentPdf& doc, const EntreesTicket& e) {
  const double h = e.tailleEntete;
  const double n = e.tailleNormal;
  auto gauche = std::make_unique<GroupePdf>();
  if (!e.logo.isNull() && e.afficherLogo == QLatin1String("non")) {
    gauche->ajouter<ImagePdf>(e.logo,
                              40 * std::min(1.0, double(e.logo.width()) / std::max(1, e.logo.height())),
                              AlignementPdf::gauche);
  }
  gauche->ajouter<TextePdf>(e.entreprise.toUpper(), styleA4(h, true, kBleuFonce));
  if (e.nomsuccursale != e.entreprise)
    gauche->ajouter<TextePdf>(QStringLiteral("Succursale: ") + e.nomsuccursale, styleA4(n, false, kGris));
  gauche->ajouter<TextePdf>(e.adresse.isEmpty() ? QStringLiteral(" ") : e.adresse, styleA4(n - 1));
  gauche->ajouter<TextePdf>(QStringLiteral("Tél: ") + e.telephone, styleA4(n - 1));
  if (!e.info.isEmpty())
    gauche->ajouter<TextePdf>(e.info, styleA4(n - 1, false, Qt::black, AlignementPdf::gauche, true));

  auto droite = std::make_unique<GroupePdf>();
  droite->carte(QColor(0xE3, 0xF2, 0xFD), QColor(0x64, 0xB5, 0xF6), 1, 6);
  QString titre = e.mentionPersonalisee.trimmed().isEmpty()
                      ? (e.ecole() ? QStringLiteral("BORDEREAU DE PAIEMENT") : QStringLiteral("FACTURE"))
                      : e.mentionPersonalisee;
  droite->ajouter<TextePdf>(titre, styleA4(h, true, kBleuFonce, AlignementPdf::droite));
  droite->ajouter<EspacePdf>(4);
  _infoRowCompact(*droite, QStringLiteral("N°:"), e.remise.facture, true);
  _infoRowCompact(*droite, QStringLiteral("Date:"), e.heureImpression());
  _infoRowCompact(*droite, QStringLiteral("Agent:"), e.nom);
  _infoRowCompact(*droite, QStringLiteral("Paye par :"), e.remise.modepai);
  if (!e.libelleOrdre.isEmpty()) {
    QString rang = e.libelleOrdre;
    rang.replace(rang.indexOf(QStringLiteral("N° Ord : ")), 9, QString());
    _infoRowCompact(*droite, QStringLiteral("N° Ord :"), rang, true);
  }
  if (e.fideliteClient == kOuiA4) {
    _infoRowCompact(*droite, QStringLiteral("Points de cet achat :"), e.pointsAchat);
    _infoRowCompact(*droite, QStringLiteral("Total de vos points :"), e.pointsSolde);
    if (e.remise.pointFacture != QLatin1String("0") && !e.remise.validitePoints.isEmpty())
      _infoRowCompact(*droite, QStringLiteral("Expiration Pts :"), e.remise.validitePoints);
  }
  if (estSecteur(e.secteur, u"RESTAURANT")) {
    _infoRowCompact(*droite, QStringLiteral("Table:"), e.remise.tab);
    _infoRowCompact(*droite, QStringLiteral("Serveur:"), e.remise.serveur);
  } else if (estSecteur(e.secteur, u"SALON DE COIFFURE MIXTE")) {
    _infoRowCompact(*droite, QStringLiteral("Coiffeur:"), e.remise.serveur);
  }
  auto& ligne = doc.ajouter<LignePdf>(10);
  ligne.colonne(std::move(gauche), 1);
  ligne.colonneFixe(std::move(droite), 150);
  doc.ajouter<EspacePdf>(10);
}

void bloc2Informations(DocumentPdf& doc, const EntreesTicket& e) {
  const double n = e.tailleNormal;
  const DonneesFacture& c = e.contexte;
  const TransmissionRecu& r = e.remise;
  auto& g = doc.ajouter<GroupePdf>();
  g.carte(QColor(0xFA, 0xFA, 0xFA), QColor(0xE0, 0xE0, 0xE0), 1, 8);
  const bool medical = secteurMedical(e.secteur);
  g.ajouter<TextePdf>(e.ecole() ? QStringLiteral("INFORMATIONS APPRENANT")
                      : medical ? QStringLiteral("INFORMATIONS PATIENT")
                                : QStringLiteral("INFORMATIONS CLIENT"),
                      styleA4(n, true, kBleu));
  g.ajouter<EspacePdf>(4);
  _infoRowCompact(g, QStringLiteral("Nom:"), r.client, true);
  if (!r.telClient.trimmed().isEmpty()) _infoRowCompact(g, QStringLiteral("Tél Client:"), r.telClient);
  if (e.ecole()) {
    _infoRowCompact(g, QStringLiteral("Annee:"), r.ann);
    _infoRowCompact(g, QStringLiteral("Section:"), c.sectionApprenant);
    if (c.optionApprenant != c.sectionApprenant)
      _infoRowCompact(g, QStringLiteral("Option:"), c.optionApprenant);
    _infoRowCompact(g, TermesSecteur::classe() + QStringLiteral(":"), c.classeApprenant);
  }
  if (medical && !c.nomPatient.isEmpty()) {
    _infoRowCompact(g, QStringLiteral("Patient:"), c.nomPatient);
    _infoRowCompact(g, QStringLiteral("Naissance:"), c.datenaisance);
    _infoRowCompact(g, QStringLiteral("Adresse:"), c.adressePatient);
    // What the care costs and what is still owed, not only what this receipt paid.
    const QString suffixe = e.totaux.suffixeAffichage();
    _infoRowCompact(g, QStringLiteral("Montant a payer:"),
                    montants::formatMontantDocument(e.montantpatient, suffixe));
    _infoRowCompact(g, QStringLiteral("Montant paye:"),
                    montants::formatMontantDocument(e.montanpayepatient, suffixe));
    _infoRowCompact(g, QStringLiteral("Reste a payer:"),
                    montants::formatMontantDocument(e.restepayerpatient, suffixe), true);
  }
  if (DonneesFacture::estSecteurLocation(e.secteur)) {
    if (r.frequence == QLatin1String("Heure") || r.frequence == QLatin1String("Jour")) {
      _infoRowCompact(g, QStringLiteral("Debut:"), r.datedebut + QLatin1Char(' ') + r.heuredebut);
      _infoRowCompact(g, QStringLiteral("Fin:"), r.expirationdate + QLatin1Char(' ') + r.expirationheure);
    } else if (r.frequence == QLatin1String("Mois") || DonneesFacture::estFrequenceAnnuelle(r.frequence)) {
      if (!c.datedebut1.isEmpty()) _infoRowCompact(g, QStringLiteral("Debut:"), c.datedebut1);
      if (!c.mois.isEmpty() || !c.annee.isEmpty())
        _infoRowCompact(g, QStringLiteral("Periode:"), c.mois + QLatin1Char(' ') + c.annee);
    }
  }
  if (c.montantRestant > 0 && !e.aDuCredit()) {
    g.ajouter<TextePdf>(QStringLiteral("FACTURATION A SOLDER"), styleA4(n, true, QColor(0xD3, 0x2F, 0x2F)));
    _infoRowCompact(g, QStringLiteral("Total:"), formatDetteA4(e, e.totaux.detteAffichee(c.montant)));
    _infoRowCompact(g, QStringLiteral("Paye:"), formatDetteA4(e, e.totaux.detteAffichee(c.montantPaye)));
    _infoRowCompact(g, QStringLiteral("Reste:"), formatDetteA4(e, e.totaux.detteAffichee(c.montantRestant)));
    _infoRowCompact(g, QStringLiteral("Cloture:"), c.dateretrait);
  }
  doc.ajouter<EspacePdf>(10);
}

void bloc3Credit(DocumentPdf& doc, const EntreesTicket& e) {
  if (!e.aDuCredit()) return;
  const double n = e.tailleNormal;
  const QColor rouge(0xC6, 0x28, 0x28);
  auto& g = doc.ajouter<GroupePdf>();
  g.carte(QColor(0xFF, 0xEB, 0xEE), QColor(0xE5, 0x73, 0x73), 1, 8);
  g.ajouter<TextePdf>(QStringLiteral("SITUATION CREDIT DU CLIENT"), styleA4(n, true, rouge));
  g.ajouter<EspacePdf>(4);
  for (const QString& d : e.creditTotal.devises()) {
    _infoRowCompact(g, QStringLiteral("Total du (") + d + QStringLiteral(") :"),
                    montants::formatMontantDocument(e.creditTotal.valeur(d)));
    _infoRowCompact(g, QStringLiteral("Total paye (") + d + QStringLiteral(") :"),
                    montants::formatMontantDocument(e.creditPaye.valeur(d)));
    _infoRowCompact(g, QStringLiteral("Reste a payer (") + d + QStringLiteral(") :"),
                    montants::formatMontantDocument(e.creditReste.valeur(d)), true);
  }
  g.ajouter<TextePdf>(QStringLiteral("Factures non soldees :"), styleA4(n, true));
  g.ajouter<EspacePdf>(3);
  for (const Row& f : e.facturesNonSoldees) {
    auto carte = std::make_unique<GroupePdf>();
    carte->carte(Qt::white, QColor(0xEF, 0x9A, 0x9A), 1, 5);
    carte->ajouter<TextePdf>(QStringLiteral("Facture N° ") + f.value(QStringLiteral("facture")).toString(),
                             styleA4(n - 1, true));
    _infoRowCompact(*carte, QStringLiteral("A payer :"), montants::formatChampDocument(f, "total"));
    _infoRowCompact(*carte, QStringLiteral("Paye :"), montants::formatChampDocument(f, "paye"));
    _infoRowCompact(*carte, QStringLiteral("Reste :"), montants::formatChampDocument(f, "reste"), true);
    g.ajouterBloc(std::move(carte));
    g.ajouter<EspacePdf>(3);
  }
  g.ajouter<TextePdf>(QStringLiteral("FACTURE (A SOLDER)"), styleA4(n, true, rouge, AlignementPdf::centre));
  doc.ajouter<EspacePdf>(10);
}

void bloc4Lignes(DocumentPdf& doc, const EntreesTicket& e) {
  const double n = e.tailleNormal;
  const bool ecole = e.ecole();
  std::vector<ColonnePdf> colonnes;
  if (ecole)
    colonnes = {{QStringLiteral("LIBELLE"), 0, 3, AlignementPdf::gauche},
                {QStringLiteral("MONTANT"), 0, 1, AlignementPdf::droite}};
  else
    colonnes = {{QStringLiteral("DESIGNATION"), 0, 5, AlignementPdf::gauche},
                {QStringLiteral("QTE"), 0, 1, AlignementPdf::centre},
                {QStringLiteral("P.U"), 0, 2, AlignementPdf::centre},
                {QStringLiteral("TOTAL"), 0, 2, AlignementPdf::droite}};
  auto tableau = std::make_unique<TableauPdf>(std::move(colonnes));
  tableau->styleEntete = styleA4(n, true, kBleuFonce);
  tableau->styleCorps = styleA4(n);
  tableau->fondEntete = QColor(0xBB, 0xDE, 0xFB);
  tableau->couleurBordure = QColor(0xEE, 0xEE, 0xEE);
  tableau->remplissage = 4;
  const bool enFc = e.totaux.dollarsEnFc;
  const double r = enFc ? e.taux_ : 1;
  for (const Row& l : e.contexte.produits) {
    const QString devise = l.value(QStringLiteral("devise")).toString().toUpper();
    const QString suffixe =
        devise == QLatin1String("USD") && !enFc ? QStringLiteral("$") : QStringLiteral("FC");
    QString produit = l.value(QStringLiteral("produit")).toString();
    if (produit.size() > 120) produit = produit.left(117) + QStringLiteral("...");  // at most two lines
    const QString total = formatTableauA4(e, lecteurNombre::champSouple(l, "total") * r, suffixe);
    if (ecole)
      tableau->ajouterLigne({produit, total});
    else
      tableau->ajouterLigne({produit, montants::formatQuantite(lecteurNombre::champSouple(l, "qte")),
                             formatTableauA4(e, lecteurNombre::champSouple(l, "pv") * r, suffixe), total});
  }
  doc.ajouter<SansEnteteRepetePdf>(std::move(tableau));
  doc.ajouter<EspacePdf>(10);
}

void bloc5Totaux(DocumentPdf& doc, const EntreesTicket& e) {
  const double n = e.tailleNormal;
  const TotauxFacture& t = e.totaux;
  const double r = e.taux_;
  auto& g = doc.ajouter<GroupePdf>();
  g.carte(QColor(0xFA, 0xFA, 0xFA), QColor(), 0, 8);
  const bool ecole = e.ecole();
  if (t.plusieursDevises && !ecole) {
    for (const QString& code : t.devises) {
      g.ajouter<TextePdf>(QStringLiteral("Devise: ") + code, styleA4(n, true, kBleu));
      _totalRowCompact(g, QStringLiteral("Total HT:"), code, t.dollarsEnFc, t.totaux.value(code), r);
      _totalRowCompact(g, QStringLiteral("Remise:"), code, t.dollarsEnFc, t.remises.value(code), r);
      _totalRowCompact(g, QStringLiteral("Apres remise:"), code, t.dollarsEnFc, t.nets.value(code), r);
      _totalRowCompact(g, QStringLiteral("TVA:"), code, t.dollarsEnFc, t.tvas.value(code), r);
      auto bande = std::make_unique<GroupePdf>();
      bande->carte(QColor(0xBB, 0xDE, 0xFB), QColor(), 0, 4);
      _totalRowCompact(*bande, QStringLiteral("TOTAL TTC:"), code, t.dollarsEnFc, t.ttcs.value(code), r,
                       true);
      g.ajouterBloc(std::move(bande));
      g.ajouter<EspacePdf>(6);
    }
    if (const auto recap = t.recap()) {
      auto boite = std::make_unique<GroupePdf>();
      boite->carte(QColor(0xE8, 0xF5, 0xE9), QColor(0x81, 0xC7, 0x84), 1, 6);
      boite->ajouter<TextePdf>(QStringLiteral("TOTAL GENERAL (taux ") +
                                   montants::formatMontantDocument(recap->taux) + QLatin1Char(')'),
                               styleA4(n, true, QColor(0x1B, 0x5E, 0x20)));
      _totalRowCompactConversion(*boite, QStringLiteral("Equiv. USD :"), QStringLiteral("USD"),
                                 recap->totalUsd);
      _totalRowCompactConversion(*boite, QStringLiteral("Equiv. FC :"), QStringLiteral("FC"), recap->totalFc);
      g.ajouterBloc(std::move(boite));
    }
  } else if (!ecole) {
    const QString code = t.devises.isEmpty() ? QStringLiteral("FC") : t.deviseUnique();
    _totalRowCompact(g, QStringLiteral("Total HT:"), code, t.dollarsEnFc, t.totaux.value(code), r);
    _totalRowCompact(g, QStringLiteral("Remise:"), code, t.dollarsEnFc, t.remises.value(code), r);
    _totalRowCompact(g, QStringLiteral("Apres remise:"), code, t.dollarsEnFc, t.nets.value(code), r);
    _totalRowCompact(g, QStringLiteral("TVA:"), code, t.dollarsEnFc, t.tvas.value(code), r);
    auto bande = std::make_unique<GroupePdf>();
    bande->carte(QColor(0xBB, 0xDE, 0xFB), QColor(0x64, 0xB5, 0xF6), 1, 4);
    _totalRowCompact(*bande, QStringLiteral("TOTAL TTC:"), code, t.dollarsEnFc, t.ttcs.value(code), r, true);
    g.ajouterBloc(std::move(bande));
  }
  if (t.devises.size() == 1) {
    const QString code = t.devises.first();
    const double ttc = t.ttcs.value(code);
    g.ajouter<EspacePdf>(3);
    if (t.dollarsEnFc && code == QLatin1String("USD"))
      _totalRowCompactConversion(g, QStringLiteral("Soit USD:"), QStringLiteral("USD"), ttc);
    else if (code == QLatin1String("USD"))
      _totalRowCompactConversion(g, QStringLiteral("Equiv. FC:"), QStringLiteral("FC"), ttc * r);
    else if (code == QLatin1String("FC"))
      _totalRowCompactConversion(g, QStringLiteral("Equiv. USD:"), QStringLiteral("USD"), ttc / r);
  }
  if (e.totCa == kOuiA4 && !e.remise.client.isEmpty() && e.totalMois && *e.totalMois > 0) {
    auto boite = std::make_unique<GroupePdf>();
    boite->carte(QColor(0xE8, 0xF5, 0xE9), QColor(0x81, 0xC7, 0x84), 1, 6);
    _totalRowCompact(*boite, QStringLiteral("Total Mensuel:"), e.deviseMois, false, *e.totalMois, r, true);
    g.ajouter<EspacePdf>(4);
    g.ajouterBloc(std::move(boite));
  }
  if (ecole && e.contexte.soldeFrais >= 0 && e.nePasAfficherReste == QLatin1String("non")) {
    auto boite = std::make_unique<GroupePdf>();
    boite->carte(QColor(0xFF, 0xF3, 0xE0), QColor(0xFF, 0xB7, 0x4D), 1, 6);
    const DonneesFacture& c = e.contexte;
    _totalRowCompact(*boite, QStringLiteral("Total a payer:"), e.deviseFrais, e.fraisConvertis, c.totalAPayer,
                     r);
    _totalRowCompact(*boite, QStringLiteral("Total paye:"), e.deviseFrais, e.fraisConvertis, c.totalPaye, r);
    _totalRowCompact(*boite, QStringLiteral("Reste a payer:"), e.deviseFrais, e.fraisConvertis, c.soldeFrais,
                     r, true);
    g.ajouter<EspacePdf>(4);
    g.ajouterBloc(std::move(boite));
  }
  doc.ajouter<EspacePdf>(8);
}

void bloc6Pied(DocumentPdf& doc, const EntreesTicket& e) {
  const double n = e.tailleNormal;
  auto& g = doc.ajouter<GroupePdf>();
  g.ajouter<FiletPdf>(0.6, QColor(0xE0, 0xE0, 0xE0), false, 4);
  if (!e.mentionFacture.isEmpty() && e.mentionFacture != QLatin1String("null"))
    g.ajouter<TextePdf>(e.mentionFacture, styleA4(n - 1, false, kGris, AlignementPdf::centre, true));
  if (!e.contexte.detailsup.isEmpty())
    g.ajouter<TextePdf>(e.contexte.detailsup, styleA4(n - 1, false, Qt::black, AlignementPdf::centre));
  if (e.afficherQrcode == kOuiA4) {
    g.ajouter<EspacePdf>(6);
    g.ajouterBloc(genererQr(e.remise.facture + QStringLiteral(" -- ") + e.remise.client, 60));
  }
}
}  // namespace

QByteArray RecuA4::miseEnPage(const EntreesTicket& e) {
  DocumentPdf doc(FormatPdf::a4(15));
  doc.setTitre(QStringLiteral("Facture ") + e.remise.facture);
  bloc1Entete(doc, e);
  bloc2Informations(doc, e);
  bloc3Credit(doc, e);
  bloc4Lignes(doc, e);
  bloc5Totaux(doc, e);
  bloc6Pied(doc, e);
  return doc.produire();
}

QCoro::Task<QByteArray> RecuA4::genererPdfA4(QByteArray logo) {
  const EntreesTicket e = co_await rassemblerEntreesRecu(logo, 12, 9);
  co_return miseEnPage(e);
}
