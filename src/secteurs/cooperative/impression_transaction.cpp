#include "secteurs/cooperative/impression_transaction.h"

#include <QDebug>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <optional>

#include "core/en_texte.h"
#include "core/entete_entreprise.h"
#include "core/erreur.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "impression/blocs_pdf.h"
#include "impression/blocs_recu_pdf.h"
#include "impression/cachet_recu.h"
#include "impression/codes_barres_pdf.h"
#include "impression/impression_recu.h"
#include "recus/etat_cadre_impression.h"
#include "secteurs/cooperative/operations_cooperative.h"
#include "secteurs/cooperative/suivi_operations.h"
#include "ui/avis.h"
#include "ui/barre_titre.h"
#include "ui/bouton.h"
#include "ui/carte.h"
#include "ui/clavier.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/voile.h"

namespace {
const QColor kBleuIT(0x21, 0x96, 0xF3);
const QColor kVertIT(0x4C, 0xAF, 0x50);

// The loan's figures after the operation, as the member's cards show them; none on other receipts.
std::optional<operationsCooperative::ChiffresPret> pretIT(const QVariantMap& t) {
  const QVariant v = t.value(QStringLiteral("pret"));
  if (v.typeId() != QMetaType::QVariantMap) return std::nullopt;
  const QVariantMap p = v.toMap();
  const auto n = [&p](const char* cle) { return lecteurNombre::champ(p, cle); };
  return operationsCooperative::chiffresPret(n("octroi"), n("interet"), n("rembours"), n("penalite"));
}

QString valeurIT(const QVariantMap& t, const char* cle) {
  return enTexte::valeur(t.value(QString::fromLatin1(cle)));
}

std::unique_ptr<BlocPdf> texteIT(const QString& t, StylePdf s) { return std::make_unique<TextePdf>(t, s); }

std::unique_ptr<BlocPdf> qrIT(const QString& payload, double cote, AlignementPdf a) {
  return std::make_unique<CodeBarresPdf>(SymboleCode::qr, payload, cote, cote, a);
}

QString dateIT(const RecuTransaction& r) { return r.moment.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")); }

double fraisIT(const QVariantMap& t) {
  return operationsCooperative::nombre(t.value(QStringLiteral("frais")));
}

// A savings withdrawal takes its fee from the account too: the receipt says what left it.
bool retraitAvecFraisIT(const QVariantMap& t) {
  return valeurIT(t, "type") == QLatin1String("Epargne") &&
         valeurIT(t, "operation") == QLatin1String("retrait") && montants::centimes(fraisIT(t)) > 0;
}
double totalDebiteIT(const QVariantMap& t) {
  return double(montants::centimes(lecteurNombre::champ(t, "montant")) + montants::centimes(fraisIT(t))) /
         100.0;
}
}  // namespace

RecuTransaction RecuTransaction::depuisPreferences(QVariantMap transaction) {
  const auto& p = PreferencesStore::instance();
  RecuTransaction r;
  r.transaction = std::move(transaction);
  const EnteteEntreprise firme = EnteteEntreprise::lire({.entreprise = QStringLiteral("Mon Entreprise"),
                                                         .adresse = QStringLiteral("Adresse non définie"),
                                                         .telephone = QStringLiteral("Non disponible")});
  r.entreprise = firme.entreprise;
  r.adresse = firme.adresse;
  r.telephone = firme.telephone;
  r.infos = p.texte(QStringLiteral("infos"));
  // The header's own copy shows what the firm set, without the receipt's fallbacks.
  const EnteteEntreprise telle = EnteteEntreprise::lire();
  r.caissier = telle.nom;
  r.enteteEntreprise = telle.entreprise;
  r.enteteAdresse = telle.adresse;
  r.enteteTelephone = telle.telephone;
  r.mention = p.texte(QStringLiteral("mention_facture"));
  r.creditsProduit = p.texte(QStringLiteral("meruva"));
  r.logo = blocsRecu::logoDocuments();
  r.moment = horloge::maintenant();
  return r;
}

QString RecuTransaction::numero() const {
  const QString iu = valeurIT(transaction, "iu");
  return iu.isEmpty() ? valeurIT(transaction, "numero_compte") : iu;
}

QString RecuTransaction::qrA4() const {
  return QStringLiteral("ID:") + numero() + QStringLiteral("|DATE:") + dateIT(*this) +
         QStringLiteral("|MONTANT:") + montants::formatSimple(lecteurNombre::champ(transaction, "montant")) +
         valeurIT(transaction, "devise") + QStringLiteral("|TYPE:") + valeurIT(transaction, "type") +
         QStringLiteral("|OPERATION:") + valeurIT(transaction, "operation");
}

QString RecuTransaction::qrThermique() const {
  return numero() + QLatin1Char('|') + moment.toString(QStringLiteral("dd/MM/yyyy")) + QLatin1Char('|') +
         montants::formatSimple(lecteurNombre::champ(transaction, "montant")) +
         valeurIT(transaction, "devise");
}

namespace recuTransaction {
QByteArray pdfA4(const RecuTransaction& r) {
  const QVariantMap& t = r.transaction;
  const QString numero = r.numero();
  const QString caissier = r.caissier.isEmpty() ? QStringLiteral("N/A") : r.caissier;
  DocumentPdf doc(FormatPdf::a4(56.69));
  doc.setTitre(QStringLiteral("REÇU DE TRANSACTION"));

  auto gauche = std::make_unique<PilePdf>();
  if (!r.logo.isEmpty()) {
    gauche->ajouterBloc(ImagePdf::depuisOctets(r.logo, 40, AlignementPdf::gauche));
    gauche->ajouter<EspacePdf>(5);
  }
  gauche->ajouterBloc(
      texteIT(r.entreprise, cadreImpression::style(24, true, AlignementPdf::gauche, kBleuIT)));
  gauche->ajouter<EspacePdf>(4);
  gauche->ajouterBloc(texteIT(r.adresse, cadreImpression::style(11)));
  gauche->ajouterBloc(texteIT(QStringLiteral("Téléphone: ") + r.telephone, cadreImpression::style(11)));
  if (!r.infos.isEmpty())
    gauche->ajouterBloc(
        texteIT(r.infos, cadreImpression::style(10, false, AlignementPdf::gauche, Qt::black, true)));
  auto droite = std::make_unique<PilePdf>();
  droite->ajouterBloc(texteIT(QStringLiteral("REÇU DE TRANSACTION"),
                              cadreImpression::style(20, true, AlignementPdf::droite, kBleuIT)));
  droite->ajouter<EspacePdf>(8);
  droite->ajouterBloc(qrIT(r.qrA4(), 64, AlignementPdf::droite));
  droite->ajouter<EspacePdf>(8);
  droite->ajouterBloc(
      texteIT(QStringLiteral("N°: ") + numero, cadreImpression::style(10, true, AlignementPdf::droite)));
  doc.ajouter<LignePdf>().colonne(std::move(gauche)).colonne(std::move(droite));
  doc.ajouter<FiletPdf>(2, kBleuIT, false, 0);
  // Spaces sized so that the longest receipt (a withdrawal with its fee and the product's terms)
  // keeps its verification footer on its one page.
  doc.ajouter<EspacePdf>(14);

  const auto pile = [](std::initializer_list<QString> lignes, AlignementPdf a) {
    auto p = std::make_unique<PilePdf>();
    for (const QString& l : lignes) p->ajouterBloc(texteIT(l, cadreImpression::style(11, false, a)));
    return p;
  };
  doc.ajouter<LignePdf>()
      .colonne(pile({QStringLiteral("Date: ") + dateIT(r), QStringLiteral("Caissier: ") + caissier},
                    AlignementPdf::gauche))
      .colonne(pile({QStringLiteral("Client: ") + valeurIT(t, "client"), QStringLiteral("Réf: ") + numero},
                    AlignementPdf::droite));
  doc.ajouter<EspacePdf>(14);
  doc.ajouterBloc(texteIT(QStringLiteral("DÉTAILS DE LA TRANSACTION"),
                          cadreImpression::style(14, true, AlignementPdf::gauche, kBleuIT)));
  doc.ajouter<EspacePdf>(6);
  // The first row is the table's bold header row.
  auto& tableau = doc.ajouter<TableauPdf>(std::vector<ColonnePdf>{
      ColonnePdf{QStringLiteral("Type d'opération"), 0, 1}, ColonnePdf{valeurIT(t, "type"), 0, 2}});
  tableau.styleEntete = cadreImpression::style(11, true);
  tableau.styleCorps = cadreImpression::style(11);
  tableau.fondEntete = Qt::white;
  tableau.couleurBordure = QColor(0xDD, 0xDD, 0xDD);
  tableau.remplissage = 4;
  tableau.ajouterLigne({QStringLiteral("Produit"), valeurIT(t, "produit")});
  tableau.ajouterLigne(
      {QStringLiteral("Opération"), operationsCooperative::libelleOperation(valeurIT(t, "operation"))});
  tableau.ajouterLigne({QStringLiteral("Référence"), numero});
  if (retraitAvecFraisIT(t)) {
    const QString devise = QLatin1Char(' ') + valeurIT(t, "devise");
    tableau.ajouterLigne({QStringLiteral("Frais de retrait"), montants::formatFixe(fraisIT(t)) + devise});
    tableau.ajouterLigne(
        {QStringLiteral("Total débité du compte"), montants::formatFixe(totalDebiteIT(t)) + devise});
  }
  doc.ajouter<EspacePdf>(14);

  auto& boite = doc.ajouter<BoiteMontantPdf>();
  boite.legende = QStringLiteral("MONTANT TOTAL");
  boite.sLegende = cadreImpression::style(16, true, AlignementPdf::centre, kBleuIT);
  boite.montant = montants::formatFixe(lecteurNombre::champ(t, "montant"));
  boite.sMontant = cadreImpression::style(36, true, AlignementPdf::gauche, kVertIT);
  boite.devise = valeurIT(t, "devise");
  boite.sDevise = cadreImpression::style(24, true, AlignementPdf::gauche, kVertIT);
  boite.bordure = kBleuIT;
  boite.epaisseur = 2;
  boite.rayon = 8;
  boite.marge = 14;
  boite.espaceLegende = 8;
  boite.ecart = 10;
  doc.ajouter<EspacePdf>(14);
  if (const auto pret = pretIT(t)) {
    doc.ajouterBloc(texteIT(QStringLiteral("SITUATION DU PRÊT"),
                            cadreImpression::style(14, true, AlignementPdf::gauche, kBleuIT)));
    doc.ajouter<EspacePdf>(6);
    auto& p = doc.ajouter<TableauPdf>(
        std::vector<ColonnePdf>{ColonnePdf{QString(), 0, 1}, ColonnePdf{QString(), 0, 2}});
    p.styleCorps = cadreImpression::style(11);
    p.couleurBordure = QColor(0xDD, 0xDD, 0xDD);
    p.remplissage = 4;
    p.afficherEntete = false;
    for (const auto& [libelle, valeur] : operationsCooperative::lignesPret(*pret, valeurIT(t, "devise")))
      p.ajouterLigne({libelle, valeur});
    doc.ajouter<EspacePdf>(14);
  }

  const QVariantMap details = t.value(QStringLiteral("produit_details")).toMap();
  if (!details.isEmpty()) {
    const bool credit = valeurIT(t, "type") == QLatin1String("Credit");
    const auto v = [&](const char* cle) { return valeurIT(details, cle); };
    const QList<std::pair<QString, QString>> lignes =
        credit ? QList<std::pair<QString, QString>>{{QStringLiteral("Taux d'intérêt:"),
                                                     v("taux") + QStringLiteral("%")},
                                                    {QStringLiteral("Taux de pénalité:"),
                                                     v("pourcentage_penalite") + QStringLiteral("%")},
                                                    {QStringLiteral("Mode de remboursement:"),
                                                     v("mode_remboursement")}}
               : QList<std::pair<QString, QString>>{
                     {QStringLiteral("Taux DAT:"), v("pourcentage_dat") + QStringLiteral("%")},
                     {QStringLiteral("Taux de retrait:"), v("pourcentage_retrait") + QStringLiteral("%")},
                     {QStringLiteral("Fréquence des intérêts:"), v("frequence_interet")}};
    doc.ajouterBloc(texteIT(QStringLiteral("CARACTÉRISTIQUES DU PRODUIT"),
                            cadreImpression::style(14, true, AlignementPdf::gauche, kBleuIT)));
    doc.ajouter<EspacePdf>(6);
    for (const auto& [libelle, valeur] : lignes) {
      doc.ajouter<EspacePdf>(2);
      doc.ajouter<LignePdf>()
          .colonneFixe(texteIT(QStringLiteral("    • ") + libelle, cadreImpression::style(11, true)), 190)
          .colonne(texteIT(valeur, cadreImpression::style(11)));
      doc.ajouter<EspacePdf>(2);
    }
  }

  doc.ajouter<EspacePdf>(16);
  const QString kSoulignes(27, QLatin1Char('_'));
  const auto signature = [&](const QString& titre, const QString& nom, AlignementPdf a) {
    auto p = std::make_unique<PilePdf>();
    p->ajouterBloc(texteIT(titre, cadreImpression::style(11, false, a)));
    p->ajouter<EspacePdf>(22);
    p->ajouterBloc(texteIT(kSoulignes, cadreImpression::style(11, false, a)));
    p->ajouterBloc(texteIT(nom, cadreImpression::style(11, true, a)));
    return p;
  };
  const QString client = valeurIT(t, "client").isEmpty() ? QStringLiteral("Client") : valeurIT(t, "client");
  doc.ajouter<LignePdf>()
      .colonne(signature(QStringLiteral("Signature du caissier"),
                         r.caissier.isEmpty() ? QStringLiteral("Caissier") : r.caissier,
                         AlignementPdf::gauche))
      .colonne(signature(QStringLiteral("Signature du client"), client, AlignementPdf::droite));
  doc.ajouter<EspacePdf>(12);
  doc.ajouter<FiletPdf>(1, Qt::black, false, 4);
  doc.ajouterBloc(qrIT(r.qrA4(), 50, AlignementPdf::centre));
  doc.ajouter<EspacePdf>(8);
  doc.ajouterBloc(texteIT(QStringLiteral("Scannez pour vérifier la transaction"),
                          cadreImpression::style(9, false, AlignementPdf::centre, Qt::black, true)));
  doc.ajouterBloc(
      texteIT(QStringLiteral("Réf: ") + numero, cadreImpression::style(8, false, AlignementPdf::centre)));
  return doc.produire();
}

QByteArray pdfThermique(const RecuTransaction& r) {
  const QVariantMap& t = r.transaction;
  const FormatPdf format = cadreImpression::formatRouleau();
  const double largeur = format.largeur;
  DocumentPdf doc(format);
  doc.setTitre(QStringLiteral("REÇU DE PAIEMENT"));
  if (auto calque = CachetRecu::calque(largeur)) doc.setPremierPlan(std::move(*calque));
  const auto centre = [](double taille, bool gras = false, bool italique = false) {
    return cadreImpression::style(taille, gras, AlignementPdf::centre, Qt::black, italique);
  };
  if (!r.logo.isEmpty()) {
    doc.ajouterBloc(ImagePdf::depuisOctets(r.logo, 40, AlignementPdf::centre));
    doc.ajouter<EspacePdf>(5);
  }
  doc.ajouterBloc(texteIT(r.enteteEntreprise, centre(13, true)));
  doc.ajouter<EspacePdf>(2);
  doc.ajouterBloc(texteIT(r.enteteAdresse, centre(8)));
  doc.ajouterBloc(texteIT(QStringLiteral("Tel: ") + r.enteteTelephone, centre(8)));
  doc.ajouter<FiletPdf>(1, Qt::black, false, 1);
  doc.ajouterBloc(texteIT(QStringLiteral("REÇU DE PAIEMENT"), centre(10, true)));
  doc.ajouterBloc(texteIT(valeurIT(t, "produit"), centre(10, true)));
  doc.ajouter<FiletPdf>(0.5, Qt::black, false, 1);
  const QString type = valeurIT(t, "type");
  const QString op = valeurIT(t, "operation");
  const QString client = valeurIT(t, "client");
  QList<std::pair<QString, QString>> lignes{
      {QStringLiteral("Date:"), dateIT(r)},
      {QStringLiteral("N° Transaction:"), valeurIT(t, "iu")},
      {QStringLiteral("Membre:"), client.isEmpty() ? QStringLiteral("Non spécifié") : client},
      {QStringLiteral("N° Compte:"), valeurIT(t, "numero_compte")},
      {QStringLiteral("Type:"), valeurIT(t, "type_client")},
      {QStringLiteral("Catégorie:"), type},
      {QStringLiteral("Succursale:"), valeurIT(t, "succursaleNom")},
      {QStringLiteral("Opération:"), operationsCooperative::libelleOperation(op)},
      {QStringLiteral("Mode paiement:"), valeurIT(t, "mode_paiement")},
      {QStringLiteral("Caissier:"), r.caissier}};
  const QString frais =
      montants::formatSimple(operationsCooperative::nombre(t.value(QStringLiteral("frais"))));
  if (type == QLatin1String("Epargne") && op == QLatin1String("retrait")) {
    lignes.append({QStringLiteral("Frais:"), frais});
    if (retraitAvecFraisIT(t))
      lignes.append({QStringLiteral("Total débité:"), montants::formatFr(totalDebiteIT(t))});
  }
  if (type == QLatin1String("Credit") && op == QLatin1String("octroi"))
    lignes.append({QStringLiteral("Taux intérêt:"), frais});
  for (const auto& [libelle, valeur] : lignes) {
    doc.ajouter<EspacePdf>(1);
    doc.ajouter<LignePdf>()
        .colonneFixe(texteIT(libelle, cadreImpression::style(8)), 72)
        .colonne(texteIT(valeur, cadreImpression::style(8, true, AlignementPdf::droite)));
    doc.ajouter<EspacePdf>(1);
  }
  doc.ajouter<FiletPdf>(0.5, Qt::black, false, 1);
  auto& boite = doc.ajouter<BoiteMontantPdf>();
  boite.legende = QStringLiteral("MONTANT");
  boite.sLegende = centre(9, true);
  boite.montant = montants::formatFr(lecteurNombre::champ(t, "montant"));
  boite.sMontant = cadreImpression::style(14, true);
  boite.devise = valeurIT(t, "devise");
  boite.sDevise = cadreImpression::style(12, true);
  boite.bordure = Qt::black;
  if (const auto pret = pretIT(t)) {
    doc.ajouter<EspacePdf>(4);
    for (const auto& [libelle, valeur] : operationsCooperative::lignesPret(*pret, valeurIT(t, "devise"))) {
      doc.ajouter<EspacePdf>(1);
      doc.ajouter<LignePdf>()
          .colonneFixe(texteIT(libelle + QLatin1Char(':'), cadreImpression::style(8)), 72)
          .colonne(texteIT(valeur, cadreImpression::style(8, true, AlignementPdf::droite)));
      doc.ajouter<EspacePdf>(1);
    }
    doc.ajouter<FiletPdf>(0.5, Qt::black, false, 1);
  }
  doc.ajouter<EspacePdf>(8);
  doc.ajouterBloc(qrIT(r.qrThermique(), 50, AlignementPdf::centre));
  doc.ajouter<EspacePdf>(8);
  if (!r.mention.isEmpty() && r.mention != QLatin1String("null")) {
    doc.ajouterBloc(texteIT(r.mention, centre(11, false, true)));
    doc.ajouter<EspacePdf>(10);
  }
  doc.ajouter<FiletPdf>(0.5, Qt::black, false, 1);
  if (r.creditsProduit == QLatin1String("oui")) {
    doc.ajouterBloc(texteIT(QStringLiteral("Application: MERUVA"), centre(10)));
    doc.ajouterBloc(texteIT(QStringLiteral("par Quovane"), centre(10)));
  }
  return doc.produire();
}
}  // namespace recuTransaction

ImpressionTransaction::ImpressionTransaction(QVariantMap transaction, QWidget* parent)
    : QWidget(parent), _transaction(std::move(transaction)) {
  setObjectName(QStringLiteral("ImpressionTransaction"));
  _recu.transaction = _transaction;
  auto* racine = disposition::colonne(this, {}, 0);
  QHBoxLayout* droite = nullptr;
  racine->addWidget(barreTitre(this, QStringLiteral("Imprimer"), &droite));
  const QString numero = _recu.numero().isEmpty() ? QStringLiteral("N/A") : _recu.numero();
  auto* sous = libelle::simple(numero, this, "discret", QStringLiteral("numeroRecu"));
  droite->addWidget(sous);
  _imprimerBarre = bouton::simple(QStringLiteral("🖨"), this, {}, QStringLiteral("imprimerBarre"));
  _imprimerBarre->setToolTip(QStringLiteral("Imprimer"));
  _imprimerBarre->setAccessibleName(QStringLiteral("Imprimer"));
  connect(_imprimerBarre, &QPushButton::clicked, this, &ImpressionTransaction::_showFormatDialog);
  droite->addWidget(_imprimerBarre);
  // The bar's arrow goes back to the co-operative's home, not to the counter below.
  if (auto* retour = findChild<QAbstractButton*>(QStringLiteral("retour"))) {
    retour->disconnect();
    connect(retour, &QAbstractButton::clicked, this, [this] {
      if (auto* nav = Navigateur::de(this)) nav->replace(QStringLiteral("DashboardPage"));
    });
  }

  auto* corps = disposition::colonne(nullptr, {20, 20, 20, 20});
  auto* carte = carte::cadre(this, QStringLiteral("carteRecu"));
  auto* lc = disposition::colonne(carte, {20, 24, 20, 24});
  auto* titre = libelle::simple(QStringLiteral("REÇU DE TRANSACTION"), carte, "titre");
  titre->setAlignment(Qt::AlignCenter);
  lc->addWidget(titre);
  auto* n = libelle::simple(QStringLiteral("N°: ") + numero, carte);
  n->setAlignment(Qt::AlignCenter);
  lc->addWidget(n);
  corps->addWidget(carte);
  corps->addStretch(1);
  auto* bas = new QHBoxLayout;
  bas->addStretch(1);
  _flottant = bouton::simple(QStringLiteral("🖨"), this, "primaire", QStringLiteral("imprimerFlottant"));
  _flottant->setAccessibleName(QStringLiteral("Imprimer"));
  _flottant->setFixedSize(56, 56);
  _flottant->setStyleSheet(QStringLiteral("border-radius: 28px; font-size: 20px;"));
  connect(_flottant, &QPushButton::clicked, this, &ImpressionTransaction::_showFormatDialog);
  bas->addWidget(_flottant);
  corps->addLayout(bas);
  racine->addLayout(corps, 1);
  clavier::premierFocus(this, _flottant);
  lancerTache(iitiii(), QStringLiteral("Reçu de transaction"));
}

QCoro::Task<> ImpressionTransaction::iitiii() {
  QPointer<ImpressionTransaction> self(this);
  _recu = RecuTransaction::depuisPreferences(_transaction);
  // Once the first frame is up: one A4 print without a tap.
  _format = QStringLiteral("a4");
  QTimer::singleShot(0, this, [this] { lancerTache(_imprimer(), QStringLiteral("Impression du reçu")); });
  // The operation reaches the server while the print runs; its outcome is only logged.
  const QString echec = co_await suiviOperations::envoiOperations(QString(), valeurIT(_transaction, "iu"));
  if (self && echec.isEmpty())
    Avis::info(QStringLiteral("opérations synchronisés en ligne avec succès !"), 4000, window());
}

void ImpressionTransaction::majBoutons() {
  _flottant->setEnabled(!_impressionEnCours);
  _flottant->setText(_impressionEnCours ? QStringLiteral("…") : QStringLiteral("🖨"));
  _imprimerBarre->setEnabled(!_impressionEnCours);
}

QCoro::Task<> ImpressionTransaction::_imprimer() {
  const bool thermique = _format == QLatin1String("thermique");
  return impressionRecu::imprimer(
      this,
      {[this, thermique] {
         RecuTransaction r = _recu;
         r.moment = horloge::maintenant();
         return thermique ? recuTransaction::pdfThermique(r) : recuTransaction::pdfA4(r);
       },
       QStringLiteral("Reçu_Transaction_") + _recu.numero(), thermique, _impressionEnCours},
      [this](bool oui) {
        _impressionEnCours = oui;
        majBoutons();
      },
      [](QWidget* ecran, const QString& erreur) {
        auto* m = new QMessageBox(QMessageBox::Warning, QStringLiteral("Erreur d'impression"),
                                  QStringLiteral("Impossible d'imprimer: ") + erreur, QMessageBox::Ok,
                                  ecran->window());
        m->setObjectName(QStringLiteral("ErreurImpression"));
        m->setTextFormat(Qt::PlainText);
        m->setAttribute(Qt::WA_DeleteOnClose);
        m->open();
      });
}

void ImpressionTransaction::_showFormatDialog() {
  if (_impressionEnCours) return;
  impressionRecu::dialogueFormat(
      this,
      {.format = _format,
       .choix = {{"thermique", "Format Thermique (80mm)", "Pour imprimantes thermiques"},
                 {"a4", "Format A4", "Pour imprimantes standards"}}},
      [this](const QString& v) { _format = v; },
      [this] { lancerTache(_imprimer(), QStringLiteral("Impression du reçu")); });
}
