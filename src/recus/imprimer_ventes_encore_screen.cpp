#include "recus/imprimer_ventes_encore_screen.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

#include "core/autorisations.h"
#include "core/chemins.h"
#include "core/copie_travail.h"
#include "core/database_service.h"
#include "core/erreur.h"
#include "core/executor.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/preference.h"
#include "core/preferences_store.h"
#include "core/serveur_client.h"
#include "core/taches.h"
#include "core/taux_change.h"
#include "core/termes_secteur.h"
#include "impression/impression_routee.h"
#include "impression/largeur_ticket.h"
#include "impression/service_impression.h"
#include "recus/dialogue_options.h"
#include "recus/elements_ecran_impression.h"
#include "recus/elements_historique.h"
#include "recus/icone_recu.h"
#include "ui/anneau.h"
#include "ui/barre_message.h"
#include "ui/clavier.h"
#include "ui/disposition.h"
#include "ui/images.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/partage.h"
#include "ui/theme.h"

namespace eh = elementsHistorique;
namespace ei = elementsImpression;

namespace {

// A builder that hands out bytes already made.
QCoro::Task<QByteArray> octetsDonnes(QByteArray pdf) { co_return pdf; }
ConstructeurPdf octetsFixes(QByteArray pdf) {
  return [pdf](FormatPdf) { return octetsDonnes(pdf); };
}

}  // namespace

QCoro::Task<QByteArray> ImprimerVentesEncoreScreen::duplicataUneFois(
    std::shared_ptr<std::optional<QByteArray>> fait, bool pageUnique,
    QPointer<ImprimerVentesEncoreScreen> self) {
  if (!*fait) {
    if (!self) throw ErreurMeruva(QStringLiteral("écran fermé"));
    ++self->_constructions;
    *fait = self->genererPdfThermique(pageUnique);
  }
  co_return **fait;
}

ImprimerVentesEncoreScreen::ImprimerVentesEncoreScreen(QString facture, QString date, QString client,
                                                       QString succursale, QWidget* parent)
    : QWidget(parent), _succursale(succursale.isEmpty() ? preference::texte("idsuc") : succursale) {
  setObjectName(QStringLiteral("ImprimerVentesEncoreScreen"));
  _entrees.facture = facture;
  _entrees.date = date;
  _entrees.client = client;

  auto* racine = disposition::colonne(this, {}, 0);
  QToolButton* fleche = nullptr;
  QHBoxLayout* ligneBarre = nullptr;
  QFrame* barre = ei::barre(this, QStringLiteral("flecheEncore"), &fleche, &ligneBarre);
  auto versHistorique = [this] {
    if (auto* nav = Navigateur::de(this)) nav->replace(QStringLiteral("HistoriqueVentes"));
  };
  connect(fleche, &QToolButton::clicked, this, versHistorique);
  auto* titres = disposition::colonne(0);
  auto* titre = libelle::simple(QStringLiteral("Réimprimer"), barre, "titre");
  titre->setAlignment(Qt::AlignCenter);
  titres->addWidget(titre);
  auto* sousTitre = libelle::simple(client + QStringLiteral(" - ") + facture, barre, "petit");
  sousTitre->setObjectName(QStringLiteral("sousTitreEncore"));
  sousTitre->setAlignment(Qt::AlignCenter);
  titres->addWidget(sousTitre);
  ligneBarre->addStretch();
  ligneBarre->addLayout(titres);
  ligneBarre->addStretch();
  ligneBarre->addWidget(new ImageTheme(QStringLiteral("assets/images/logomeruva.png"), QSize(40, 35), barre));
  racine->addWidget(barre);

  QVBoxLayout* centre = ei::colonneCentre();
  centre->addWidget(new IconeRecu(96, this), 0, Qt::AlignHCenter);
  centre->addSpacing(8);
  ei::textesPret(centre, this, QStringLiteral("La facture (reçu) duplicata est prête"));
  centre->addSpacing(6);
  auto* badge = libelle::simple(QStringLiteral("DUPLICATA"), this, "erreur");
  badge->setObjectName(QStringLiteral("badgeDuplicata"));
  QFont gras = badge->font();
  gras.setBold(true);
  gras.setLetterSpacing(QFont::AbsoluteSpacing, 2);
  badge->setFont(gras);
  centre->addWidget(badge, 0, Qt::AlignHCenter);
  centre->addStretch();
  racine->addLayout(centre, 1);

  QVBoxLayout* bas = ei::colonneBas();
  _imprimer = ei::boutonBas(new QPushButton(QStringLiteral("Imprimer"), this), QStringLiteral("imprimer"),
                            "primaire");
  _imprimer->setIcon(
      images::avecEcart(style()->standardIcon(QStyle::SP_FileDialogDetailedView), QSize(16, 16)));
  connect(_imprimer, &QPushButton::clicked, this,
          [this] { lancerTache(montrerOptionsImpression(), QStringLiteral("Options du duplicata")); });
  QPushButton* retour =
      ei::boutonBas(new QPushButton(QStringLiteral("Retour"), this), QStringLiteral("retour"), "secondaire");
  retour->setIcon(images::avecEcart(style()->standardIcon(QStyle::SP_ArrowBack), QSize(16, 16)));
  connect(retour, &QPushButton::clicked, this, [this] {
    if (auto* nav = Navigateur::de(this)) nav->replaceAll(QStringLiteral("VentesScreen"));
  });
  bas->addWidget(_imprimer);
  bas->addWidget(retour);
  racine->addLayout(bas);

  _anneau = ei::anneau(this, QStringLiteral("anneauDuplicata"));

  clavier::premierFocus(this, _imprimer);
  clavier::actionPrincipale(this, _imprimer);
  clavier::retour(this, versHistorique);
  majEtat();
  QPointer<ImprimerVentesEncoreScreen> self(this);
  lancerTache(
      [](QPointer<ImprimerVentesEncoreScreen> ecran) -> QCoro::Task<> {
        if (ecran) co_await ecran->initialiserEcran();
      }(self),
      QStringLiteral("Chargement du duplicata"));
}

ImprimerVentesEncoreScreen::~ImprimerVentesEncoreScreen() = default;

void ImprimerVentesEncoreScreen::majEtat() {
  _imprimer->setEnabled(_charge && !_chargementEchoue);
  _anneau->setVisible(!_charge || _occupe > 0);
  ei::centrerAnneau(_anneau);
}

void ImprimerVentesEncoreScreen::erreurRouge(const QString& texte) {
  qInfo().noquote() << texte;
  BarreMessage::montrer(this, texte, 4000, theme::kRougeErreur);
}

QCoro::Task<> ImprimerVentesEncoreScreen::initialiserEcran() {
  QPointer<ImprimerVentesEncoreScreen> self(this);
  _entrees.secteur = TermesSecteur::setSecteur(preference::texte("secteur"));
  _internetOnly = preference::texte("internet_only", QStringLiteral("non"));
  _convertirEnFc = preference::texte("convertir_enfc", QStringLiteral("non"));
  _devise = preference::texte("devise");
  _entrees.taux = tauxChange::preference();
  co_await chargerProduits();
  if (!self) co_return;
  calculerTotauxVentes();
  _charge = true;
  majEtat();
}

QCoro::Task<> ImprimerVentesEncoreScreen::chargerProduits() {
  QPointer<ImprimerVentesEncoreScreen> self(this);
  const QString idm = preference::texte("idm");
  if (_internetOnly == QLatin1String("oui")) {
    const std::optional<Rows> lignes =
        co_await chargerProduitsEnLigne(_entrees.facture, idm, _succursale, QPointer<QWidget>(this));
    if (!self) co_return;
    _chargementEchoue = !lignes.has_value();
    _entrees.lignes = lignes.value_or(Rows{});
    co_return;
  }
  Executor* db = co_await DatabaseService::instance().database();
  if (!self) co_return;
  // Invoice numbers are counted per branch: the branch keeps two branches' invoices apart. Lines in
  // the order they were sold, whatever index the planner picks.
  _entrees.lignes = db->rawQuery(
      QStringLiteral(
          "SELECT produit, q AS qte, pv, devise, remise, tva, q * pv AS total FROM (SELECT *, CASE WHEN "
          "qte_vente IS NOT NULL AND qte_vente <> 0 THEN qte_vente ELSE qte END AS q FROM ventes WHERE "
          "facture = ? AND idm = ? AND id_suc = ? AND CAST(status AS TEXT) IN (?, ?)) ORDER BY id"),
      {_entrees.facture, idm, _succursale, QStringLiteral("0"), QStringLiteral("5")});
}

QCoro::Task<std::optional<Rows>> ImprimerVentesEncoreScreen::chargerProduitsEnLigne(QString facture,
                                                                                    QString idm,
                                                                                    QString idSuc,
                                                                                    QPointer<QWidget> ecran) {
  try {
    const ChampsFormulaire champs{{QStringLiteral("action"), QStringLiteral("get_produits_facture")},
                                  {QStringLiteral("idm"), idm},
                                  {QStringLiteral("id_suc"), idSuc},
                                  {QStringLiteral("facture"), facture}};
    ReponseServeur r = co_await ServeurClient::instance().postFormulaire(
        QStringLiteral("/meruva/mob/api_imprimer_encore.php"), champs, horloge::delaiMs(15000));
    if (r.statutHttp == 0) r.leverSiEchec();
    if (r.statutHttp != 200) throw ErreurMeruva(QStringLiteral("HTTP ") + QString::number(r.statutHttp));
    if (!r.texte().trimmed().startsWith(QLatin1Char('{')))
      throw ErreurMeruva(QStringLiteral("Reponse serveur invalide"));
    QJsonParseError erreur;
    const QJsonObject o = QJsonDocument::fromJson(r.corps, &erreur).object();
    if (erreur.error != QJsonParseError::NoError) throw ErreurMeruva(erreur.errorString());
    if (!serveur::status(o)) {
      const QString message = serveur::message(o);
      throw ErreurMeruva(message.isEmpty() ? QStringLiteral("Erreur API") : message);
    }
    Rows lignes;
    for (const QJsonValue& v : o.value(QStringLiteral("produits")).toArray()) {
      const QJsonObject item = v.toObject();
      Row l = item.toVariantMap();
      for (const char* cle : {"qte", "pv", "remise", "tva", "total"})
        if (item.contains(QLatin1String(cle)))
          l.insert(QString::fromLatin1(cle), lecteurNombre::exiger(item.value(QLatin1String(cle)).toVariant(),
                                                                   QString::fromLatin1(cle)));
      lignes << l;
    }
    co_return lignes;
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Erreur chargerProduitsEnLigne: ") + texteErreur(e);
    if (ecran) BarreMessage::montrer(ecran, QStringLiteral("Erreur de chargement: ") + texteErreur(e));
  }
  co_return std::nullopt;
}

void ImprimerVentesEncoreScreen::calculerTotauxVentes() {
  _entrees.totaux = TotauxFacture::depuisLignes(_entrees.lignes, _devise,
                                                _convertirEnFc == QLatin1String("oui"), _entrees.taux);
}

QByteArray ImprimerVentesEncoreScreen::genererPdfA4() const {
  EntreesDuplicata e = _entrees;
  e.lireEntreprise();
  return DuplicataPdf::a4(e);
}

QByteArray ImprimerVentesEncoreScreen::genererPdfThermique(bool pageUnique) const {
  EntreesDuplicata e = _entrees;
  e.lireEntreprise();
  return DuplicataPdf::thermique(e, pageUnique ? 0 : DuplicataPdf::kHauteurPage);
}

QCoro::Task<> ImprimerVentesEncoreScreen::montrerOptionsImpression() {
  QPointer<ImprimerVentesEncoreScreen> self(this);
  QList<OptionDialogue> options;
  options.append(
      OptionDialogue{QStringLiteral("impressionThermique"), QStringLiteral("Impression Thermique")});
  options.append(OptionDialogue{QStringLiteral("formatA4"), QStringLiteral("Format A4")});
  options.append(OptionDialogue{QStringLiteral("sauvegarder"), QStringLiteral("Sauvegarder")});
  options.append(OptionDialogue{QStringLiteral("partager"), QStringLiteral("Partager")});
  options.append(OptionDialogue{QStringLiteral("afficher"), QStringLiteral("Afficher")});
  options.append(OptionDialogue{QStringLiteral("annuler"), QStringLiteral("Annuler")});
  const int choix = co_await dialogueOptions(
      QPointer<QWidget>(this), QStringLiteral("optionsDuplicata"), QStringLiteral("Options de Facture"),
      QStringLiteral("Choisissez une action pour la facture (duplicata) :"), options);
  if (!self || choix < 0) co_return;
  ++_occupe;
  majEtat();
  // The file actions leave the dialog time to close first.
  if (choix >= 2) {
    if (!co_await attendreHorlogeTantQueVit(this, std::chrono::milliseconds(horloge::delaiMs(100))))
      co_return;
  }
  switch (choix) {
    case 0:
      co_await _imprimerThermique();
      break;
    case 1:
      co_await genererEtMontrerPdfA4();
      break;
    case 2:
      co_await enregistrerPdf();
      break;
    case 3:
      co_await partagerLePdf();
      break;
    default:
      co_await montrerVisionneusePdf();
      break;
  }
  if (!self) co_return;
  --_occupe;
  majEtat();
}

QCoro::Task<> ImprimerVentesEncoreScreen::_imprimerThermique() {
  QPointer<ImprimerVentesEncoreScreen> self(this);
  // One document per print, whatever the print path asks.
  auto fait = std::make_shared<std::optional<QByteArray>>();
  ConstructeurPdf constructeur = [fait, self](FormatPdf f) {
    return duplicataUneFois(fait, f.hauteurOuverte(), self);
  };
  OptionsImpression options;
  options.format =
      FormatPdf{LargeurTicket::largeurPdfOu(DuplicataPdf::kLargeurDefaut), DuplicataPdf::kHauteurPage};
  try {
    co_await ImpressionRoutee::layoutPdf(constructeur, UsageImpression::recu, options);
  } catch (const std::exception& e) {
    if (self) erreurRouge(QStringLiteral("Impression impossible : ") + texteErreur(e));
  }
}

QCoro::Task<> ImprimerVentesEncoreScreen::genererEtMontrerPdfA4() {
  QPointer<ImprimerVentesEncoreScreen> self(this);
  try {
    const QByteArray pdf = genererPdfA4();
    co_await ImpressionRoutee::layoutPdf(octetsFixes(pdf), UsageImpression::document);
  } catch (const std::exception& e) {
    if (self) erreurRouge(QStringLiteral("Impression impossible : ") + texteErreur(e));
  }
}

QCoro::Task<> ImprimerVentesEncoreScreen::montrerVisionneusePdf() {
  QPointer<ImprimerVentesEncoreScreen> self(this);
  try {
    const QByteArray pdf = genererPdfA4();
    co_await ServiceImpression::instance().dialogue(
        octetsFixes(pdf), QStringLiteral("Facture ") + _entrees.facture, FormatPdf::a4());
  } catch (const std::exception& e) {
    if (self) erreurRouge(QStringLiteral("Erreur lors de l'affichage: ") + texteErreur(e));
  }
}

QCoro::Task<> ImprimerVentesEncoreScreen::enregistrerPdf() {
  QPointer<ImprimerVentesEncoreScreen> self(this);
  try {
    const QByteArray pdf = genererPdfA4();
    const bool permis = co_await Autorisations::accordee(Permission::Stockage);
    if (!self) co_return;
    if (!permis) {
      BarreMessage::montrer(this, QStringLiteral("Permission de stockage refusée"), 4000,
                            theme::kRougeErreur);
      co_return;
    }
    const QString dossier = chemins::dossierDocuments(QStringLiteral("Quovane"));
    if (dossier.isEmpty()) throw ErreurMeruva(QStringLiteral("dossier Quovane introuvable"));
    const QString nom = chemins::nomFichierSur(
        QStringLiteral("Facture_") + _entrees.facture + QLatin1Char('_') +
        horloge::maintenant().toString(formatsDate::kFichierLong) + QStringLiteral(".pdf"));
    const QString chemin = dossier + QLatin1Char('/') + nom;
    ei::ecrireFichier(chemin, pdf);
    if (auto* nav = Navigateur::de(this))
      nav->push(QStringLiteral("LirePDF"), {{QStringLiteral("chemin"), chemin}});
    BarreMessage::montrer(this, QStringLiteral("Facture sauvegardée avec succès"), 4000);
  } catch (const std::exception& e) {
    if (self) erreurRouge(QStringLiteral("Erreur lors de la sauvegarde: ") + texteErreur(e));
  }
}

QCoro::Task<> ImprimerVentesEncoreScreen::partagerLePdf() {
  QPointer<ImprimerVentesEncoreScreen> self(this);
  try {
    const QByteArray pdf = genererPdfA4();
    partage::partagerCopie(copieTravail::ecrire(pdf, QStringLiteral("facture_") + _entrees.facture),
                           QStringLiteral("Facture ") + _entrees.facture + QStringLiteral(" - Duplicata"),
                           QStringLiteral("Facture ") + _entrees.facture + QStringLiteral(" du ") +
                               _entrees.date + QStringLiteral("\nClient: ") + _entrees.client);
  } catch (const std::exception& e) {
    if (self) erreurRouge(QStringLiteral("Erreur lors du partage: ") + texteErreur(e));
  }
  co_return;
}

QCoro::Task<> ImprimerVentesEncoreScreen::ouvrirEtAttendre(QWidget* ecran, QString facture, QString date,
                                                           QString client) {
  Navigateur* nav = Navigateur::de(ecran);
  if (!nav) co_return;
  auto* page = new ImprimerVentesEncoreScreen(facture, date, client);
  nav->push(page);
  co_await attendreTantQueVit(page, std::chrono::milliseconds(-1));
}
