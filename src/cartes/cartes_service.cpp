#include "cartes/cartes_service.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QUrl>
#include <QVBoxLayout>

#include "core/chemins.h"
#include "core/database_service.h"
#include "core/erreur.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "core/serveur_client.h"
#include "ui/navigateur.h"

namespace {
constexpr int kDelaiPhotoServiceMs = 40000;

const cartes::StockPhotoService kPhotoTravailleur{"/meruva/mob/api_personnel.php", "matricule",
                                                  "images_travailleurs", "travailleurs"};
const cartes::StockPhotoService kPhotoAbonne{"/meruva/mob/api_abonnes.php", "iu", "images_abonnes",
                                             "abonnes_service"};

// A date switch of the worker card: its title over the stored date, or the line saying there is none.
QCheckBox* interrupteurDate(QVBoxLayout* col, const QString& titre, const char* nom, QLabel** texte) {
  auto* c = new QCheckBox(titre);
  c->setObjectName(QString::fromLatin1(nom));
  col->addWidget(c);
  *texte = new QLabel;
  (*texte)->setObjectName(QString::fromLatin1(nom) + QStringLiteral("Texte"));
  (*texte)->setProperty("role", "discret");
  (*texte)->setTextFormat(Qt::PlainText);
  (*texte)->setContentsMargins(26, 0, 0, 0);
  col->addWidget(*texte);
  return c;
}
}  // namespace

namespace cartes {
const StockPhotoService& stockPhoto(GenreCarte genre) {
  return genre == GenreCarte::abonne ? kPhotoAbonne : kPhotoTravailleur;
}

QCoro::Task<> stockerPhotoService(GenreCarte genre, QString fichier, Row* titulaire,
                                  QPointer<QObject> garde) {
  const StockPhotoService& s = stockPhoto(genre);
  const PreferencesStore& prefs = PreferencesStore::instance();
  const QString idm = prefs.texte(QStringLiteral("idm"));
  const QString enLigne = prefs.texte(QStringLiteral("internet_only"), QStringLiteral("non"));
  const QString numero = champ(*titulaire, "iu");
  if (enLigne == u"oui") {
    ChampsFormulaire c;
    c.append({QStringLiteral("action"), QStringLiteral("upload_photo")});
    c.append({QStringLiteral("idm"), idm});
    c.append({QString::fromLatin1(s.champNumero), numero});
    QList<PieceJointe> pieces;
    pieces << PieceJointe{
        QStringLiteral("photo"), QFileInfo(fichier).fileName(), {}, fichier, QStringLiteral("image/jpeg")};
    const ReponseServeur r = co_await ServeurClient::instance().envoyerFichiers(
        QString::fromLatin1(s.endpoint), c, pieces, horloge::delaiMs(kDelaiPhotoServiceMs));
    if (r.statutHttp == 0) throw ErreurServeur(r.echec, r.texteEchec());
    const QJsonDocument doc = QJsonDocument::fromJson(r.corps);
    if (!doc.isObject()) throw ErreurMeruva(QStringLiteral("Upload échoué"));
    const QJsonObject o = doc.object();
    if (!serveur::status(o)) {
      const QString message = serveur::message(o);
      throw ErreurMeruva(message.isEmpty() ? QStringLiteral("Upload échoué") : message);
    }
    const QString nom = serveur::texte(o.value(QStringLiteral("photo")));
    if (!garde) co_return;
    titulaire->insert(QStringLiteral("photo"), nom);
    titulaire->insert(QStringLiteral("photo_url"), ServeurClient::adresseBase() + QStringLiteral("/meruva/") +
                                                       QString::fromLatin1(s.dossier) + QLatin1Char('/') +
                                                       QString::fromUtf8(QUrl::toPercentEncoding(nom)));
    co_return;
  }
  const QString documents = chemins::dossierDocuments();
  if (documents.isEmpty()) throw ErreurMeruva(QStringLiteral("Dossier des documents introuvable"));
  const QString dossier = QDir(documents).filePath(QString::fromLatin1(s.dossier));
  if (!QDir().mkpath(dossier)) throw ErreurMeruva(QStringLiteral("Dossier des photos impossible à créer"));
  // The clock names the file; a photo stored in the same millisecond takes the next free one.
  qint64 ms = horloge::epochMs();
  QString cible;
  do {
    cible = QDir(dossier).filePath(QStringLiteral("trav_%1.jpg").arg(ms++));
  } while (QFileInfo::exists(cible));
  if (!QFile::copy(fichier, cible)) throw ErreurMeruva(QStringLiteral("Copie de la photo impossible"));
  co_await DatabaseService::instance().database();
  const int lignes =
      DatabaseService::instance().update(QString::fromLatin1(s.table), {{QStringLiteral("photo"), cible}},
                                         QStringLiteral("iu = ? AND idm = ?"), {numero, idm});
  // No row took it (a holder of another device, a number "no"): not a success.
  if (lignes == 0) throw ErreurMeruva(QStringLiteral("aucun enregistrement trouvé."));
  if (!garde) co_return;
  titulaire->insert(QStringLiteral("photo"), cible);
  titulaire->insert(QStringLiteral("photo_url"), QString());
}
}  // namespace cartes

CarteTravailleurScreen::CarteTravailleurScreen(Row travailleur, QList<Row> travailleurs, QWidget* parent)
    : EcranCarte(GenreCarte::travailleur, QStringLiteral("Carte de service"),
                 QStringLiteral("Photo de l'agent"), std::move(travailleur), std::move(travailleurs),
                 parent) {
  setObjectName(QStringLiteral("CarteTravailleurScreen"));
  demarrer();
}

QCoro::Task<> CarteTravailleurScreen::stockerPhoto(QString fichier) {
  co_await cartes::stockerPhotoService(GenreCarte::travailleur, std::move(fichier), &_titulaire,
                                       QPointer<QObject>(this));
}

void CarteTravailleurScreen::ajouterInformations(QVBoxLayout* col) {
  auto* titre = new QLabel(QStringLiteral("Informations sur la carte"));
  QFont f = titre->font();
  f.setBold(true);
  f.setPointSizeF(f.pointSizeF() * 1.1);
  titre->setFont(f);
  col->addWidget(titre);
  _naissance =
      interrupteurDate(col, QStringLiteral("Date de naissance"), "switchNaissance", &_texteNaissance);
  _entree = interrupteurDate(col, QStringLiteral("Date d'entrée"), "switchEntree", &_texteEntree);
  connect(_naissance, &QCheckBox::clicked, this, [this](bool oui) {
    _etat.showNaissance = oui;
    redessiner();
    _etat.saveChoice(PreferencesStore::instance());
  });
  connect(_entree, &QCheckBox::clicked, this, [this](bool oui) {
    _etat.showEntree = oui;
    redessiner();
    _etat.saveChoice(PreferencesStore::instance());
  });
}

void CarteTravailleurScreen::redessinerInformations() {
  _naissance->setChecked(_etat.showNaissance);
  _entree->setChecked(_etat.showEntree);
  const QString naissance = cartes::champ(_actif, "date_naissance");
  const QString entree = cartes::champ(_actif, "date_entree");
  const QString aucune = QStringLiteral("Non renseignée pour ce travailleur");
  _texteNaissance->setText(naissance.isEmpty() ? aucune : QStringLiteral("Né(e) le ") + naissance);
  _texteEntree->setText(entree.isEmpty() ? aucune : QStringLiteral("Depuis le ") + entree);
}

CarteAbonneScreen::CarteAbonneScreen(Row abonne, QList<Row> abonnes, QWidget* parent)
    : EcranCarte(GenreCarte::abonne, QStringLiteral("Carte de l'abonné"), QStringLiteral("Photo de l'abonné"),
                 std::move(abonne), std::move(abonnes), parent) {
  setObjectName(QStringLiteral("CarteAbonneScreen"));
  demarrer();
}

QCoro::Task<> CarteAbonneScreen::stockerPhoto(QString fichier) {
  co_await cartes::stockerPhotoService(GenreCarte::abonne, std::move(fichier), &_titulaire,
                                       QPointer<QObject>(this));
}

void enregistrerPagesCartes() {
  Pages::enregistrer(QStringLiteral("CarteTravailleurScreen"), [](const QVariantMap& a) -> QWidget* {
    return new CarteTravailleurScreen(cartes::ligneArgument(a.value(QStringLiteral("travailleur"))),
                                      cartes::listeArgument(a.value(QStringLiteral("travailleurs"))));
  });
  Pages::enregistrer(QStringLiteral("CarteAbonneScreen"), [](const QVariantMap& a) -> QWidget* {
    return new CarteAbonneScreen(cartes::ligneArgument(a.value(QStringLiteral("abonne"))),
                                 cartes::listeArgument(a.value(QStringLiteral("abonnes"))));
  });
}
