#include "depenses/entree_caisse_documents.h"

#include <QDebug>
#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/database_service.h"
#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/preference.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "depenses/approvision_caisse.h"
#include "depenses/ecran_depenses_commun.h"
#include "depenses/rapport_depenses.h"
#include "depenses/rapport_depenses_dialogue.h"
#include "impression/blocs_pdf.h"
#include "impression/document_pdf.h"
#include "impression/impression_routee.h"
#include "impression/polices_pdf.h"
#include "impression/tableau_rapide_pdf.h"
#include "ui/avis.h"
#include "ui/bouton.h"
#include "ui/clavier.h"
#include "ui/dialogue_date.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/partage.h"

namespace entreeCaisseDocuments {
namespace {

QCoro::Task<QByteArray> octets(QByteArray pdf) { co_return pdf; }
ConstructeurPdf constructeur(const QByteArray& pdf) {
  return [pdf](FormatPdf) { return entreeCaisseDocuments::octets(pdf); };
}

ChampsFormulaire champsRapport(QDate debut, QDate fin, const QString& idm, const QString& idSuc) {
  return {{QStringLiteral("idm"), idm},
          {QStringLiteral("id_suc"), idSuc},
          {QStringLiteral("startDate"), debut.toString(formatsDate::kJourStocke)},
          {QStringLiteral("endDate"), fin.toString(formatsDate::kJourStocke)}};
}

Rows lignesRapport(const QJsonObject& o) {
  Rows lignes;
  for (const QJsonValue& v : o.value(QStringLiteral("data")).toArray()) {
    Row l = v.toObject().toVariantMap();
    l.insert(QStringLiteral("montant"), lecteurNombre::champ(l, "montant"));
    lignes << l;
  }
  return lignes;
}

QList<rapportDepenses::ActionFichier> actions() {
  using rapportDepenses::ActionFichier;
  return {ActionFichier::Partager, ActionFichier::Afficher, ActionFichier::Sauvegarder,
          ActionFichier::Fermer};
}

// What the user chose in the dialog; only a failed share is said there.
void agir(QWidget* ecran, rapportDepenses::ActionFichier a, const QString& fichier) {
  using rapportDepenses::ActionFichier;
  if (a == ActionFichier::Partager) {
    partage::partagerOuSignaler(ecran, fichier, QStringLiteral("Rapport des entrées Trésorerie"),
                                QStringLiteral("Rapport des entrées Trésorerie"));
  } else if (a == ActionFichier::Afficher || a == ActionFichier::Sauvegarder) {
    const QString chemin = a == ActionFichier::Afficher ? fichier
                                                        : rapportDepenses::sauvegarderCopie(
                                                              fichier, QStringLiteral("rapport_entrees"));
    if (!chemin.isEmpty())
      if (auto* n = Navigateur::de(ecran))
        n->push(QStringLiteral("LirePDF"), {{QStringLiteral("chemin"), chemin}});
  }
}

}  // namespace

BonCaisse _buildBonEntreeContent(const Row& e) {
  BonCaisse b = bonCaisse::avecEntete();
  b.info.clear();
  b.succursale = b.succursale.toUpper();
  b.telephone = QStringLiteral("Tél: ") + b.telephone;
  b.titre = QStringLiteral("BON D'ENTRÉE CAISSE");
  b.numero = enTexte::champ(e, "iu");
  b.date = enTexte::champ(e, "date_operation");
  b.details = {{QStringLiteral("Libellé:"), enTexte::champ(e, "nom_provenance")},
               {QStringLiteral("Client:"), enTexte::champ(e, "client")},
               {QStringLiteral("Caissier(ère):"), enTexte::champ(e, "nom_caissier")}};
  b.montant = bonCaisse::montantDevise(e.value(QStringLiteral("montant")), e.value(QStringLiteral("devise")));
  b.signatures = {QStringLiteral("Caissier"), QStringLiteral("Client")};
  return b;
}

QCoro::Task<bool> _printBonEntree(Row entree) {
  const QByteArray pdf = bonCaisse::produire(_buildBonEntreeContent(entree));
  // Whatever format the printer asks for, the voucher stays the A4 page.
  co_return co_await ImpressionRoutee::layoutPdf(constructeur(pdf), UsageImpression::document);
}

Rows lireLocal(QDate debut, QDate fin, const QString& idm, const QString& idSuc) {
  return DatabaseService::instance().rawQuery(
      QStringLiteral("SELECT * FROM approvisionner_caisse WHERE idm = ? AND id_suc = ? AND status = '0' AND "
                     "date_operation BETWEEN ? AND ? ORDER BY devise, date_operation"),
      {idm, idSuc, debut.toString(formatsDate::kJourStocke), fin.toString(formatsDate::kJourStocke)});
}

QCoro::Task<Rows> lireEnLigne(QDate debut, QDate fin, QString idm, QString idSuc) {
  const QJsonObject o = co_await approvisionCaisse::appelerLeServeur(QStringLiteral("get_rapport"),
                                                                     champsRapport(debut, fin, idm, idSuc));
  co_return lignesRapport(o);
}

QByteArray pdfRapport(const EnteteRapportEntrees& e, const Rows& lignes, int* pages) {
  DocumentPdf doc(FormatPdf::a4(10));
  doc.setTitre(QStringLiteral("Rapport des Entrées Caisse"));
  doc.ajouter<TextePdf>(e.entreprise, StylePdf{18, true, false, Qt::black, AlignementPdf::centre});
  doc.ajouter<TextePdf>(
      QStringLiteral("Succursale : ") + e.succursale + QStringLiteral("\nRapport des Entrées Caisse"),
      StylePdf{16, true, false, Qt::black, AlignementPdf::centre});
  doc.ajouter<FiletPdf>();
  doc.ajouter<TextePdf>(QStringLiteral("Adresse: ") + e.adresse);
  doc.ajouter<TextePdf>(QStringLiteral("Téléphone: ") + e.telephone);
  doc.ajouter<TextePdf>(QStringLiteral("Agent: ") + e.agent);
  doc.ajouter<TextePdf>(QStringLiteral("Date: ") + e.dateImpression);
  doc.ajouter<TextePdf>(QStringLiteral("Période: ") + e.periode);
  doc.ajouter<EspacePdf>(10);

  QList<LigneTableauRapidePdf> t;
  LigneTableauRapidePdf entete;
  entete.cellules = {QStringLiteral("#"),       QStringLiteral("Date"),    QStringLiteral("Caissier"),
                     QStringLiteral("Libellé"), QStringLiteral("Montant"), QStringLiteral("Client")};
  entete.police = 1;
  entete.lieeALaSuivante = true;
  t.append(std::move(entete));
  int rang = 0;
  for (const Row& l : lignes) {
    LigneTableauRapidePdf r;
    r.cellules = {QString::number(++rang),
                  enTexte::champ(l, "date_operation"),
                  enTexte::champ(l, "nom_caissier"),
                  enTexte::champ(l, "libelle"),
                  montants::formatMontant(rapportDepenses::montant(l), enTexte::champ(l, "devise")),
                  enTexte::champ(l, "client")};
    t.append(std::move(r));
  }
  for (const auto& [devise, somme] : rapportDepenses::totaux(lignes)) {
    LigneTableauRapidePdf r;
    r.cellules = {
        QString(), QString(), QString(), QStringLiteral("Total ") + devise, montants::formatFr(somme),
        QString()};
    r.police = 1;
    t.append(std::move(r));
  }
  StyleTableauRapidePdf s;
  s.polices = {polices_pdf::police(12), polices_pdf::police(12, true)};
  s.alignements = {AlignementPdf::droite, AlignementPdf::gauche, AlignementPdf::gauche,
                   AlignementPdf::gauche, AlignementPdf::droite, AlignementPdf::gauche};
  s.epaisseurBordure = 0.5;
  s.marge = 3;
  s.repeterPremiereLigne = true;
  doc.ajouterBloc(tableauRapidePdf(std::move(t), std::move(s)));
  QByteArray octets = doc.produire();
  if (pages) *pages = doc.nombrePages();
  return octets;
}

namespace {
QDialog* dialoguePeriode(QWidget* parent) {
  auto* d = new QDialog(parent);
  d->setObjectName(QStringLiteral("periodeEntrees"));
  d->setWindowTitle(QStringLiteral("Rapport des entrées Trésorerie"));
  d->setMinimumWidth(380);
  auto* l = disposition::colonne(d, {24, 20, 24, 20}, 8);
  auto* titre = libelle::simple(QStringLiteral("Rapport des entrées Trésorerie"), d, "titre");
  l->addWidget(titre);
  const auto ajouterChamp = [&](const QString& nom, const QString& libelle) {
    auto* etiquette = new QLabel(libelle, d);
    l->addWidget(etiquette);
    auto* champ = new QLineEdit(d);
    champ->setObjectName(nom);
    champ->setReadOnly(true);
    champ->setPlaceholderText(QStringLiteral("📅"));
    champ->setCursor(Qt::PointingHandCursor);
    etiquette->setBuddy(champ);
    l->addWidget(champ);
    QPointer<QLineEdit> pc(champ);
    ecranDepenses::ouvrirAuClic(champ, [pc, libelle] {
      lancerTache(
          [](QPointer<QLineEdit> c, QString t) -> QCoro::Task<> {
            const QDate actuelle = QDate::fromString(c->text(), formatsDate::kJourStocke);
            const auto j = co_await dialogueDate::choisir(
                c, t, actuelle.isValid() ? actuelle : horloge::maintenant().date(), QDate(2020, 1, 1),
                QDate(3100, 1, 1));
            if (c && j) c->setText(j->toString(formatsDate::kJourStocke));
          }(pc, libelle),
          QStringLiteral("Date"));
    });
    return champ;
  };
  ajouterChamp(QStringLiteral("debut"), QStringLiteral("Date de début"));
  ajouterChamp(QStringLiteral("fin"), QStringLiteral("Date de fin"));
  auto* boutons = new QHBoxLayout;
  boutons->addStretch();
  auto* annuler = bouton::simple(QStringLiteral("Annuler"), d, "secondaire", QStringLiteral("annuler"));
  auto* valider = bouton::simple(QStringLiteral("Valider"), d, "primaire", QStringLiteral("valider"));
  boutons->addWidget(annuler);
  boutons->addWidget(valider);
  l->addLayout(boutons);
  QObject::connect(annuler, &QPushButton::clicked, d, &QDialog::reject);
  QObject::connect(valider, &QPushButton::clicked, d, &QDialog::accept);
  clavier::premierFocus(d, valider);
  clavier::actionPrincipale(d, valider);
  clavier::retour(d);
  return d;
}
}  // namespace

QCoro::Task<std::optional<std::pair<QDate, QDate>>> choisirPlageDates(QPointer<QWidget> ecran) {
  if (!ecran) co_return std::nullopt;
  QPointer<QDialog> d = dialoguePeriode(ecran->window());
  const int code = co_await dialogueDate::attendre(d);
  if (!d) co_return std::nullopt;
  const QDate a =
      QDate::fromString(d->findChild<QLineEdit*>(QStringLiteral("debut"))->text(), formatsDate::kJourStocke);
  const QDate b =
      QDate::fromString(d->findChild<QLineEdit*>(QStringLiteral("fin"))->text(), formatsDate::kJourStocke);
  d->deleteLater();
  if (code != QDialog::Accepted || !a.isValid() || !b.isValid()) co_return std::nullopt;
  co_return std::pair{a, b};
}

QCoro::Task<QString> _openApprovisionnementReport(QPointer<QWidget> ecran, QDate debut, QDate fin) {
  QString fichier;
  try {
    const PreferencesStore& p = PreferencesStore::instance();
    const QString idm = p.texte(QStringLiteral("idm")), idsuc = p.texte(QStringLiteral("idsuc"));
    Rows lignes;
    if (p.texte(QStringLiteral("internet_only"), QStringLiteral("non")) == QLatin1String("oui")) {
      lignes = co_await lireEnLigne(debut, fin, idm, idsuc);
    } else {
      co_await DatabaseService::instance().database();
      lignes = lireLocal(debut, fin, idm, idsuc);
    }
    if (lignes.isEmpty()) {
      Avis::toast(QStringLiteral("Aucune donnée pour cette période"));
      co_return QString();
    }
    fichier = rapportDepenses::ecrireTemporaire(pdfRapport(enteteRapport::branche(debut, fin), lignes),
                                                QStringLiteral("rapport_entrees"));
  } catch (const std::exception& e) {
    Avis::toast(QStringLiteral("Erreur rapport: ") + texteErreur(e));
    qWarning().noquote() << QStringLiteral("Rapport error: ") + texteErreur(e);
    co_return QString();
  }
  const rapportDepenses::ActionFichier a = co_await rapportDepenses::choisirAction(
      ecran, QStringLiteral("RapportEntreesGenere"), QStringLiteral("Rapport généré"),
      QStringLiteral("Choisissez une action"), actions());
  if (ecran) agir(ecran, a, fichier);
  co_return fichier;
}
}  // namespace entreeCaisseDocuments
