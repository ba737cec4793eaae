#include "recus/recu_thermique.h"

#include <cmath>

#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/termes_secteur.h"
#include "impression/document_pdf.h"
#include "impression/largeur_ticket.h"
#include "recus/blocs_recu.h"
#include "recus/entrees_recu.h"

namespace {
const QString kOui = QStringLiteral("oui");

// The flow of the roll with the text conventions of the receipt.
class FluxTicket {
 public:
  FluxTicket(DocumentPdf& doc, const EntreesTicket& e) : _doc(doc), _e(e) {}

  StylePdf normal(bool gras = false, AlignementPdf a = AlignementPdf::gauche) const {
    return {_e.tailleNormal, gras, false, Qt::black, a};
  }
  StylePdf taille(double t, bool gras = false, AlignementPdf a = AlignementPdf::gauche) const {
    return {t, gras, false, Qt::black, a};
  }
  void texte(const QString& t, StylePdf s) { _doc.ajouter<TextePdf>(t, s); }
  void espace(double h) { _doc.ajouter<EspacePdf>(h); }
  void filet() { _doc.ajouter<FiletPdf>(1, Qt::black, false, 7.5); }
  bool serree() const { return _e.alignerGauche == kOui; }
  void rangee(const QString& l, const QString& v, StylePdf s) {
    _doc.ajouterBloc(rangeeRecu(l, v, s, serree()));
  }
  void rangee(const QString& l, const QString& v, bool gras = false) { rangee(l, v, normal(gras)); }
  // Label at the left edge and value at the right edge whatever the setting.
  void rangeeEcartee(const QString& l, const QString& v, StylePdf s) {
    _doc.ajouterBloc(LignePdf::libelleValeur(l, v, s));
  }
  DocumentPdf& doc() { return _doc; }

 private:
  DocumentPdf& _doc;
  const EntreesTicket& _e;
};

QString formatNombre(const EntreesTicket& e, double montant, bool avecDevise = true) {
  const QString suffixe = e.totaux.suffixeAffichage();
  return montants::formatMontantDocument(montant, avecDevise ? suffixe : QString());
}

QString formatDette(const EntreesTicket& e, double montant) {
  return montants::formatMontantDocument(montant, e.totaux.suffixeDette());
}

QString titreRecu(const EntreesTicket& e) {
  if (!e.mentionPersonalisee.trimmed().isEmpty()) return e.mentionPersonalisee;
  return e.ecole() ? QStringLiteral("BORDEREAU DE PAIEMENT") : QStringLiteral("FACTURE");
}

void entete(FluxTicket& f, const EntreesTicket& e) {
  const StylePdf titre = f.taille(e.tailleEntete, true, AlignementPdf::centre);
  if (!e.logo.isNull() && e.afficherLogo == QLatin1String("non")) {
    auto& g = f.doc().ajouter<GroupePdf>();
    auto& l = g.ajouter<LignePdf>(0);
    l.colonne(std::make_unique<EspacePdf>(0), 1);
    l.colonneFixe(
        std::make_unique<ImagePdf>(e.logo.scaled(240, 240, Qt::KeepAspectRatio, Qt::SmoothTransformation),
                                   60 * std::min(1.0, double(e.logo.width()) / std::max(1, e.logo.height()))),
        60);
    l.colonne(std::make_unique<EspacePdf>(0), 1);
    f.espace(8);
  }
  f.texte(e.entreprise, titre);
  if (e.nomsuccursale != e.entreprise) f.texte(QStringLiteral("Succursale : ") + e.nomsuccursale, titre);
  f.texte(titreRecu(e), titre);
  f.texte(e.info.isEmpty() ? QStringLiteral(" ") : e.info, f.normal(true, AlignementPdf::centre));
  f.texte(e.adresse.isEmpty() ? QStringLiteral(" ") : e.adresse, f.normal(true, AlignementPdf::centre));
  f.filet();
  f.rangee(QStringLiteral("Tél:"), e.telephone);
  f.rangee(QStringLiteral("Agent:"), e.nom);
  f.espace(10);

  const DonneesFacture& c = e.contexte;
  const TransmissionRecu& r = e.remise;
  const QString& s = e.secteur;
  if (e.ecole()) {
    f.rangee(TermesSecteur::etudiant() + QStringLiteral("(e):"), r.client);
    f.rangee(QStringLiteral("Annee:"), r.ann);
    f.rangee(QStringLiteral("Section:"), c.sectionApprenant);
    if (c.optionApprenant != c.sectionApprenant) f.rangee(QStringLiteral("Option:"), c.optionApprenant);
    f.rangee(TermesSecteur::classe() + QStringLiteral(":"), c.classeApprenant);
  } else if (secteurMedical(s)) {
    f.rangee(QStringLiteral("Patient(e):"), c.nomPatient);
    f.rangee(QStringLiteral("Date de naissance:"), c.datenaisance);
    f.rangee(QStringLiteral("Adresse:"), c.adressePatient);
    if (!c.detailsuPatient.isEmpty()) f.texte(c.detailsuPatient, f.normal());
    f.rangee(QStringLiteral("Montant a payer:"), formatNombre(e, e.montantpatient));
    f.rangee(QStringLiteral("Montant paye:"), formatNombre(e, e.montanpayepatient));
    f.rangee(QStringLiteral("Reste a payer:"), formatNombre(e, e.restepayerpatient));
  } else {
    f.rangee(QStringLiteral("Client(e):"), r.client);
    if (!r.telClient.trimmed().isEmpty()) f.rangee(QStringLiteral("Tél Client:"), r.telClient);
  }
  f.rangee(QStringLiteral("Date:"), e.heureImpression());
  f.rangee(QStringLiteral("Numero:"), r.facture);
  f.rangee(QStringLiteral("Paye par:"), r.modepai);

  if (e.montantRestant > 0 && !e.aDuCredit()) {
    f.rangee(QStringLiteral("Montant total:"), formatDette(e, e.montant));
    f.rangee(QStringLiteral("Montant paye:"), formatDette(e, e.montantPaye));
    f.rangee(QStringLiteral("Montant restant:"), formatDette(e, e.montantRestant));
    f.rangee(QStringLiteral("Date de cloture:"), c.dateretrait);
    f.espace(4);
    f.texte(QStringLiteral("Detail de la facturation (a solder)"), f.taille(13));
    f.espace(4);
  } else if (e.contexte.montantRestant == 0) {
    if (secteurParmi(s, {u"IMPRIMERIE", u"PRESSING", u"AGENCE DE FRET"})) {
      f.rangee(QStringLiteral("Date de retrait:"), c.dateretrait);
      f.espace(4);
    } else if (secteurParmi(s, {u"SALON DE BEAUTE", u"AGENCE DE VOYAGE"})) {
      f.rangee(QStringLiteral("Date de cloture:"), c.dateretrait);
      f.espace(4);
    }
  }
  if (estSecteur(s, u"RESTAURANT")) {
    f.rangee(QStringLiteral("Table:"), r.tab);
    f.rangee(QStringLiteral("Serveur:"), r.serveur);
    f.espace(4);
  } else if (estSecteur(s, u"SALON DE COIFFURE MIXTE")) {
    f.rangee(QStringLiteral("Table:"), r.tab);
    f.rangee(QStringLiteral("Coiffeur(euse):"), r.serveur);
    f.espace(4);
  }
  if (DonneesFacture::estSecteurLocation(s)) {
    if (r.frequence == QLatin1String("Heure") || r.frequence == QLatin1String("Jour")) {
      f.rangee(QStringLiteral("Debut:"), r.datedebut + QLatin1Char(' ') + r.heuredebut, true);
      f.rangee(QStringLiteral("Fin:"), r.expirationdate + QLatin1Char(' ') + r.expirationheure, true);
      f.espace(4);
    } else if (r.frequence == QLatin1String("Mois") || DonneesFacture::estFrequenceAnnuelle(r.frequence)) {
      if (!c.datedebut1.isEmpty()) {
        f.rangee(QStringLiteral("Date debut:"), c.datedebut1, f.taille(12, true));
        f.espace(4);
      }
      if (!c.mois.isEmpty() || !c.annee.isEmpty()) {
        f.rangee(QStringLiteral("Periode:"), c.mois + QLatin1Char(' ') + c.annee, true);
        f.espace(4);
      }
    }
  }
}

void tableauProduits(FluxTicket& f, const EntreesTicket& e) {
  const bool grille = f.serree();
  const double r = e.totaux.dollarsEnFc ? e.taux_ : 1;
  std::vector<ColonnePdf> colonnes{{QStringLiteral("Article"), 0, grille ? 3.0 : 2.5, AlignementPdf::gauche},
                                   {QStringLiteral("Qt"), 0, grille ? 1.0 : 0.8, AlignementPdf::gauche},
                                   {QStringLiteral("P.U"), 0, grille ? 2.0 : 1.5, AlignementPdf::gauche},
                                   {QStringLiteral("Total"), 0, grille ? 2.0 : 1.5, AlignementPdf::gauche}};
  auto& t = f.doc().ajouter<TableauPdf>(std::move(colonnes));
  t.styleEntete = f.normal(true, grille ? AlignementPdf::centre : AlignementPdf::gauche);
  t.styleCorps = f.normal();
  t.fondEntete = grille ? QColor(Qt::white) : QColor(0xEE, 0xEE, 0xEE);
  t.couleurBordure = Qt::black;
  t.remplissage = grille ? 5 : 4;
  for (const Row& l : e.contexte.produits) {
    const double pv = lecteurNombre::champSouple(l, "pv") * r;
    const double total = lecteurNombre::champSouple(l, "total") * r;
    QString suffixe;
    if (!e.totaux.dollarsEnFc) {
      const QString d = l.value(QStringLiteral("devise")).toString().toUpper();
      suffixe = d == QLatin1String("USD") ? QStringLiteral("$") : d;
    }
    t.ajouterLigne({l.value(QStringLiteral("produit")).toString(),
                    montants::formatQuantite(lecteurNombre::champSouple(l, "qte")),
                    montants::formatTableau(pv), montants::formatTableau(total, suffixe)});
  }
}

void tableauFrais(FluxTicket& f, const EntreesTicket& e) {
  const double r = e.totaux.dollarsEnFc ? e.taux_ : 1;
  auto& t = f.doc().ajouter<TableauPdf>(
      std::vector<ColonnePdf>{{QStringLiteral("Libelle"), 0, 2, AlignementPdf::gauche},
                              {QStringLiteral("Montant"), 0, 1, AlignementPdf::gauche}});
  t.styleEntete = f.normal(true);
  t.styleCorps = f.normal();
  t.fondEntete = QColor(0xEE, 0xEE, 0xEE);
  t.couleurBordure = Qt::black;
  t.remplissage = 4;
  for (const Row& l : e.contexte.produits)
    t.ajouterLigne({l.value(QStringLiteral("produit")).toString(),
                    montants::formatTableau(lecteurNombre::champSouple(l, "total") * r)});
}

void situationCredit(FluxTicket& f, const EntreesTicket& e) {
  f.filet();
  f.texte(QStringLiteral("SITUATION CREDIT DU CLIENT"), f.normal(true, AlignementPdf::centre));
  f.espace(2);
  for (const QString& d : e.creditTotal.devises()) {
    f.rangeeEcartee(QStringLiteral("Total du (") + d + QLatin1Char(')'),
                    montants::formatMontantDocument(e.creditTotal.valeur(d)), f.normal());
    f.rangeeEcartee(QStringLiteral("Total paye (") + d + QLatin1Char(')'),
                    montants::formatMontantDocument(e.creditPaye.valeur(d)), f.normal());
    f.rangeeEcartee(QStringLiteral("Reste a payer (") + d + QLatin1Char(')'),
                    montants::formatMontantDocument(e.creditReste.valeur(d)), f.normal(true));
  }
  f.espace(2);
  f.texte(QStringLiteral("Factures non soldees :"), f.normal(true));
  for (const Row& fa : e.facturesNonSoldees) {
    auto& g = f.doc().ajouter<GroupePdf>();
    g.ajouter<EspacePdf>(2);
    g.ajouter<TextePdf>(QStringLiteral("Facture N° ") + fa.value(QStringLiteral("facture")).toString(),
                        f.taille(8, true));
    g.ajouterBloc(LignePdf::libelleValeur(QStringLiteral("A payer :"),
                                          montants::formatChampDocument(fa, "total"), f.taille(8)));
    g.ajouterBloc(LignePdf::libelleValeur(QStringLiteral("Paye :"), montants::formatChampDocument(fa, "paye"),
                                          f.taille(8)));
    g.ajouterBloc(LignePdf::libelleValeur(QStringLiteral("Reste :"),
                                          montants::formatChampDocument(fa, "reste"), f.taille(8, true)));
    g.ajouter<EspacePdf>(2);
    g.ajouter<FiletPdf>(0.3, QColor(0x9E, 0x9E, 0x9E), false, 0);
    g.ajouter<EspacePdf>(2);
  }
  f.filet();
  f.texte(QStringLiteral("FACTURE (A SOLDER)"), f.normal(true, AlignementPdf::centre));
  f.espace(2);
}

void piedCommun(FluxTicket& f, const EntreesTicket& e, bool gauche) {
  f.filet();
  const StylePdf s = f.taille(10, false, gauche ? AlignementPdf::gauche : AlignementPdf::centre);
  f.texte(QStringLiteral("Application: MERUVA"), s);
  f.texte(QStringLiteral("par Quovane"), s);
}

bool mentionVisible(const EntreesTicket& e) {
  return !e.mentionFacture.isEmpty() && e.mentionFacture != QLatin1String("null");
}

void corpsCommerce(FluxTicket& f, const EntreesTicket& e) {
  const TotauxFacture& t = e.totaux;
  const double r = e.taux_;
  tableauProduits(f, e);
  f.espace(10);
  if (t.plusieursDevises) {
    for (const QString& code : t.devises) {
      const QString suffixe = TotauxFacture::suffixeDe(code);
      auto montant = [&](double v) { return formatNombre(e, v, false) + suffixe; };
      f.texte(QStringLiteral("Devise: ") + code, f.taille(12, true));
      f.espace(4);
      f.rangee(QStringLiteral("Total hors taxes:"), montant(t.totaux.value(code)));
      f.espace(4);
      f.rangee(QStringLiteral("Remise:"), montant(t.remises.value(code)));
      f.espace(4);
      f.rangee(QStringLiteral("Total apres remise:"), montant(t.nets.value(code)));
      f.espace(4);
      f.rangee(QStringLiteral("TVA:"), montant(t.tvas.value(code)));
      f.espace(4);
      f.rangee(QStringLiteral("Total TTC:"), montant(t.ttcs.value(code)), f.taille(12, true));
      f.espace(10);
    }
    if (const auto recap = t.recap()) {
      f.texte(QStringLiteral("TOTAL GENERAL"), f.normal(true));
      f.rangee(QStringLiteral("Equiv. USD :"), montants::formatMontant(recap->totalUsd, QStringLiteral("$")),
               true);
      f.rangee(QStringLiteral("Equiv. FC :"), montants::formatMontant(recap->totalFc, QStringLiteral("FC")),
               true);
      f.texte(QStringLiteral("Taux : ") + montants::formatMontantDocument(recap->taux),
              f.taille(e.tailleNormal - 1));
      f.espace(6);
    }
  } else if (!t.devises.isEmpty()) {
    const QString code = t.devises.first();
    const double c = t.dollarsEnFc ? r : 1;
    const std::pair<const char*, const QMap<QString, double>*> lignes[] = {{"Total Hors Taxe:", &t.totaux},
                                                                           {"Remise:", &t.remises},
                                                                           {"Total Apres Remise:", &t.nets},
                                                                           {"TVA:", &t.tvas}};
    for (const auto& [libelle, carte] : lignes) {
      f.rangee(QString::fromUtf8(libelle), formatNombre(e, carte->value(code) * c));
      f.espace(4);
    }
    f.rangee(QStringLiteral("Total TTC:"), formatNombre(e, t.ttcs.value(code) * c), f.taille(12, true));
    if (e.nePasAfficherConverti != kOui) {
      const double ttc = t.ttcs.value(code);
      if (t.dollarsEnFc) {
        f.espace(4);
        f.rangee(QStringLiteral("Soit USD : "), formatNombre(e, ttc, false), true);
      } else if (code == QLatin1String("USD")) {
        f.espace(4);
        f.rangee(QStringLiteral("Equiv. en FC :"), formatNombre(e, ttc * r, false), true);
      } else if (code == QLatin1String("FC")) {
        f.espace(4);
        f.rangee(QStringLiteral("Equiv. en USD :"), formatNombre(e, ttc / r, false), true);
      }
    }
  }
  if (e.totCa == kOui && !e.remise.client.isEmpty() && e.totalMois) {
    f.espace(8);
    f.rangee(QStringLiteral("Total Mensuel:"),
             montants::formatMontantDocument(*e.totalMois, TotauxFacture::suffixeDe(e.deviseMois)),
             f.taille(12, true));
  }
  f.espace(4);
  const bool fidelite = e.fideliteClient == kOui;
  if (!e.libelleOrdre.isEmpty() || fidelite) f.filet();
  if (!e.libelleOrdre.isEmpty()) {
    QString rang = e.libelleOrdre;
    rang.replace(rang.indexOf(QStringLiteral("N° Ord : ")), 9, QString());
    f.rangee(QStringLiteral("N° Ord :"), rang, true);
  }
  if (fidelite) {
    f.rangee(QStringLiteral("Points de cet achat :"), e.pointsAchat);
    f.rangee(QStringLiteral("Total de vos points :"), e.pointsSolde);
    if (e.remise.pointFacture != QLatin1String("0") && !e.remise.validitePoints.isEmpty())
      f.rangee(QStringLiteral("Expiration Pts :"), e.remise.validitePoints);
    f.espace(6);
  }
  const bool gauche = e.nePasAfficherReste == kOui;
  if (mentionVisible(e)) {
    f.texte(e.mentionFacture, f.normal(false, gauche ? AlignementPdf::gauche : AlignementPdf::centre));
    f.espace(10);
  }
  f.texte(e.contexte.detailsup.isEmpty() ? QStringLiteral(" ") : e.contexte.detailsup,
          f.taille(12, false, AlignementPdf::centre));
  if (e.afficherQrcode == kOui) {
    f.espace(10);
    f.doc().ajouterBloc(genererQr(e.remise.facture, 80));
  }
  f.espace(4);
  if (e.meruva == kOui) piedCommun(f, e, gauche);
}

void corpsEcole(FluxTicket& f, const EntreesTicket& e) {
  f.espace(4);
  tableauFrais(f, e);
  if (e.contexte.soldeFrais >= 0 && e.nePasAfficherReste == QLatin1String("non")) {
    f.espace(15);
    const StylePdf montant = f.taille(13, true);
    auto& g = f.doc().ajouter<GroupePdf>();
    const std::pair<QString, double> lignes[] = {{QStringLiteral("Total a payer:"), e.fraisAPayer},
                                                 {QStringLiteral("Total paye:"), e.fraisPaye},
                                                 {QStringLiteral("Reste a payer:"), e.fraisSolde}};
    bool premier = true;
    for (const auto& [libelle, v] : lignes) {
      if (!premier) g.ajouter<EspacePdf>(4);
      premier = false;
      auto& l = g.ajouter<LignePdf>();
      l.colonne(std::make_unique<TextePdf>(libelle, f.normal()), 1);
      StylePdf droite = montant;
      droite.alignement = AlignementPdf::droite;
      l.colonne(std::make_unique<TextePdf>(montants::formatMontantDocument(v, e.suffixeFrais), droite), 1);
    }
  }
  f.espace(8);
  f.texte(e.contexte.detailsup.isEmpty() ? QStringLiteral(" ") : e.contexte.detailsup,
          f.taille(12, false, AlignementPdf::centre));
  if (e.afficherQrcode == kOui) {
    f.espace(15);
    f.doc().ajouterBloc(genererQr(e.remise.facture, 80));
  }
  f.espace(15);
  if (mentionVisible(e)) f.texte(e.mentionFacture, f.normal(false, AlignementPdf::centre));
  f.espace(4);
  if (e.meruva == kOui) piedCommun(f, e, false);
}
}  // namespace

QByteArray RecuThermique::miseEnPage(const EntreesTicket& e, double largeur, double hauteurPage) {
  FormatPdf format;
  format.largeur = largeur;
  format.hauteur = hauteurPage;
  DocumentPdf doc(format.avecMarge(2));
  doc.setTitre(QStringLiteral("Facture ") + e.remise.facture);
  FluxTicket f(doc, e);
  entete(f, e);
  if (e.aDuCredit()) situationCredit(f, e);
  if (e.ecole())
    corpsEcole(f, e);
  else
    corpsCommerce(f, e);
  return doc.produire();
}

QCoro::Task<QByteArray> RecuThermique::genererPdf10(QByteArray logo, double hauteurPage) {
  const EntreesTicket e = co_await rassemblerEntreesRecu(logo, 13, 11);
  co_return miseEnPage(e, LargeurTicket::largeurPdfOu(kLargeurDefaut), hauteurPage);
}

FormatPdf RecuThermique::formatRouleau() {
  return FormatPdf{LargeurTicket::largeurPdfOu(kLargeurDefaut), kHauteurPage};
}
