/*
 * Packs a card family's templates and their background pictures into one JSON text, and unpacks
 * such a text into new picture files and templates. construirePaquet and lirePaquet do the work
 * without a widget; buildBundleJson and applyBundleJson run them on a worker, whose failures come
 * back as text. The export and import coroutines add a file dialog or the server's functions and
 * turn what is thrown into a message. The screen owns the design, so its pointer is tested again
 * after a wait before the design is used.
 */
#include "cartes/paquet_modeles.h"

#include <qcoro/qcorofuture.h>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QtConcurrent/QtConcurrentRun>

#include "cartes/etat_carte.h"
#include "cartes/sources_carte.h"
#include "core/chemins.h"
#include "core/ecrivain_json.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/json_brut.h"
#include "ui/theme.h"

namespace {
constexpr QRgb kBleuPaquet = 0xFF002060;

// Only what follows the last separator, either kind, and no character a file name cannot hold: every
// imported picture lands in the folder itself.
QString dernierSegmentPaquet(const QString& nom) {
  // lastIndexOf gives -1 for an absent separator, so the larger index is the last one of either
  // kind: "C:\a/b.png" has them at 2 and 4, which leaves "b.png".
  const qsizetype i = std::max(nom.lastIndexOf(QLatin1Char('/')), nom.lastIndexOf(QLatin1Char('\\')));
  return chemins::nomFichierSur(i < 0 ? nom : nom.mid(i + 1));
}

QString invalidePaquet() { return QStringLiteral("Données de modèles invalides"); }

// The reference lets setDialoguesPaquet assign the stored function; while it is empty, the
// platform's own dialog is used.
cartes::DialogueEnregistrerPaquet& enregistrerPaquet() {
  static cartes::DialogueEnregistrerPaquet f;
  return f;
}
cartes::DialogueOuvrirPaquet& ouvrirPaquet() {
  static cartes::DialogueOuvrirPaquet f;
  return f;
}

QCoro::Task<QString> demanderEnregistrementPaquet(QWidget* parent, QString nom) {
  if (enregistrerPaquet()) co_return co_await enregistrerPaquet()(parent, nom);
  co_return QFileDialog::getSaveFileName(parent, QStringLiteral("Exporter les modèles"),
                                         QDir(chemins::dossierDocuments()).filePath(nom));
}

QCoro::Task<QString> demanderOuverturePaquet(QWidget* parent) {
  if (ouvrirPaquet()) co_return co_await ouvrirPaquet()(parent);
  co_return QFileDialog::getOpenFileName(parent, QStringLiteral("Importer des modèles"),
                                         chemins::dossierDocuments(),
                                         QStringLiteral("Modèles de cartes MERUVA (*.meruva *.json)"));
}

// Both tests count: a coroutine can resume after the screen has closed, and calling an empty
// std::function throws, which from a catch block would escape the operation.
void direPaquet(const QPointer<QWidget>& ecran, const cartes::DireCarte& dire, const QString& texte,
                QColor c) {
  if (ecran && dire) dire(texte, c);
}
}  // namespace

namespace cartes {
// construirePaquet writes this text and lirePaquet compares it, so a bundle of one family is
// refused by the other. Changing it makes bundles already exported unreadable.
QString typePaquet(GenreCarte genre) {
  return genre == GenreCarte::eleve ? QStringLiteral("meruva_card_templates")
                                    : QStringLiteral("meruva_service_templates");
}

QString kindPaquet(GenreCarte genre) {
  return genre == GenreCarte::eleve ? QStringLiteral("ecole") : QStringLiteral("service");
}

// Writes the templates in one pass and collects the pictures on the side for the "images" object
// that follows. The base name links the two: it is both the template's field and the picture's
// member name.
QByteArray construirePaquet(const QList<CustomTemplate>& templates, GenreCarte genre) {
  QList<QPair<QString, QByteArray>> images;  // in the order first met
  QHash<QString, bool> vus;
  EcrivainJson w;
  w.debutObjet();
  w.cle(u"type").chaine(typePaquet(genre));
  w.cle(u"version").entier(1);
  w.cle(u"templates").debutTableau();
  // A copy: its background fields are rewritten below, while the caller's templates keep their
  // paths.
  for (CustomTemplate t : templates) {
    for (QString* fond : {&t.rectoBg, &t.versoBg}) {
      const QString fichier = fileOrNull(*fond);
      // A background without a file is cleared, so a written template names only pictures that the
      // bundle carries.
      if (fichier.isEmpty()) {
        fond->clear();
        continue;
      }
      const QString nom = QFileInfo(fichier).fileName();
      // A second file of the same base name is not read: its templates get the first one's picture.
      if (!vus.contains(nom)) {
        QFile f(fichier);
        if (!f.open(QIODevice::ReadOnly))
          throw ErreurMeruva(QStringLiteral("fichier illisible : ") + fichier + QStringLiteral(" (") +
                             f.errorString() + QLatin1Char(')'));
        images.append({nom, f.readAll().toBase64()});
        vus.insert(nom, true);
      }
      *fond = nom;
    }
    t.ecrire(w);
  }
  w.finTableau();
  w.cle(u"images").debutObjet();
  for (const auto& [nom, base64] : images) w.cle(nom).chaine(QString::fromLatin1(base64));
  w.finObjet();
  w.finObjet();
  return w.texte();
}

// The kind is checked first, so a text of another kind leaves nothing on disk. The pictures come
// before the templates, whose backgrounds are looked up among the files just written.
PaquetLu lirePaquet(const QByteArray& texte, GenreCarte genre, const QString& dossier, qint64 stampMs) {
  QJsonParseError erreur{};
  const QJsonDocument doc = QJsonDocument::fromJson(texte, &erreur);
  if (!doc.isObject() || doc.object().value(QStringLiteral("type")).toString() != typePaquet(genre) ||
      !doc.object().value(QStringLiteral("type")).isString())
    throw ErreurMeruva(invalidePaquet());
  const QJsonObject racine = doc.object();
  const QJsonValue images = racine.value(QStringLiteral("images"));
  // An absent or null member is accepted: the templates then come in without backgrounds.
  if (!images.isUndefined() && !images.isNull() && !images.isObject())
    throw ErreurMeruva(QStringLiteral("le membre « images » n'est pas un objet"));
  if (!QDir().mkpath(dossier)) throw ErreurMeruva(QStringLiteral("dossier impossible à créer : ") + dossier);

  PaquetLu lu;
  QHash<QString, QString> ecrites;  // member name -> written path
  if (images.isObject()) {
    // The members in their written order, which sets the running numbers (QJsonObject sorts them).
    QByteArray brutImages;
    for (const auto& [nom, brut] : jsonBrut::membres(texte))
      if (nom == QLatin1String("images")) brutImages = brut;
    int n = 0;
    for (const auto& [nom, brut] : jsonBrut::membres(brutImages)) {
      // QJsonDocument takes only an object or an array at the root, hence the brackets around a
      // bare value. A text that does not parse gives an undefined value, which the next test
      // skips.
      const QJsonValue v = QJsonDocument::fromJson("[" + brut + "]").array().at(0);
      if (!v.isString()) continue;
      // With this flag one foreign character makes the decoding fail, where the default would skip
      // it and give damaged bytes.
      const auto decode =
          QByteArray::fromBase64Encoding(v.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
      if (!decode) continue;
      // With stamp 1700000000000 the first name begins "imp_1700000000000_0_". The number keeps
      // apart members that end alike, such as "a/f.png" and "b/f.png". The name is joined after
      // the arg calls, so a "%1" inside it is not taken for a placeholder.
      const QString chemin = QDir(dossier).filePath(QStringLiteral("imp_%1_%2_").arg(stampMs).arg(n) +
                                                    dernierSegmentPaquet(nom));
      QSaveFile f(chemin);
      // QSaveFile puts the file in place only at commit, so a failed write leaves no half picture.
      // Only that picture is skipped: the import goes on and its number serves the next one.
      if (!f.open(QIODevice::WriteOnly) || f.write(decode.decoded) != decode.decoded.size() || !f.commit())
        continue;
      // The key is the member's name as written in the bundle, since the templates refer to that
      // and not to the name on disk.
      ecrites.insert(nom, chemin);
      ++n;
    }
    lu.imagesEcrites = n;
  }

  const QJsonValue liste = racine.value(QStringLiteral("templates"));
  if (liste.isUndefined() || liste.isNull()) return lu;
  if (!liste.isArray()) throw ErreurMeruva(QStringLiteral("le membre « templates » n'est pas une liste"));
  // Milliseconds to microseconds: 1700000000000 gives 1700000000000000, so the first id is
  // "tpl_1700000000000000_0".
  const qint64 us = stampMs * 1000;
  for (const QJsonValue& e : liste.toArray()) {
    if (!e.isObject()) continue;
    const QJsonObject o = e.toObject();
    CustomTemplate t = CustomTemplate::fromJson(o);
    // The file's own id is replaced, so a bundle brought back to where it came from does not
    // repeat the ids there. Numbering by the list's size leaves no gap for skipped entries.
    t.id = QStringLiteral("tpl_%1_%2").arg(us).arg(lu.templates.size());
    // value() gives an empty string for a name that was not written, so a path from another
    // installation never enters the design.
    t.rectoBg = ecrites.value(o.value(QStringLiteral("rectoBg")).toString());
    t.versoBg = ecrites.value(o.value(QStringLiteral("versoBg")).toString());
    lu.templates.append(t);
  }
  return lu;
}

}  // namespace cartes

namespace cartes_paquet {
// A worker's result and its failure's text, carried back to the interface thread to be thrown there.
template <typename T>
struct ResultatPaquet {
  T valeur{};
  QString erreur;
  // Kept apart from the text, so a failure whose text is empty still counts as one.
  bool echec = false;
};

// Catches everything on the worker, because an exception that is no QException would reach the
// waiting side as a QUnhandledException.
ResultatPaquet<QByteArray> construireSurPaquet(QList<CustomTemplate> templates, GenreCarte genre) {
  try {
    return {cartes::construirePaquet(templates, genre), {}, false};
  } catch (...) {
    return {{}, texteErreurCourante(std::current_exception()), true};
  }
}

ResultatPaquet<cartes::PaquetLu> lireSurPaquet(QByteArray texte, GenreCarte genre, QString dossier,
                                               qint64 stamp) {
  try {
    return {cartes::lirePaquet(texte, genre, dossier, stamp), {}, false};
  } catch (...) {
    return {{}, texteErreurCourante(std::current_exception()), true};
  }
}

// Megabytes of pictures: written and read by a worker, so the interface keeps running.
QString ecrireFichierPaquet(QString chemin, QByteArray texte) {
  // An older file at this path keeps its content until the commit succeeds. The empty string at
  // the end is what exportTemplates takes for success.
  QSaveFile f(chemin);
  if (!f.open(QIODevice::WriteOnly) || f.write(texte) != texte.size() || !f.commit()) return f.errorString();
  return {};
}

ResultatPaquet<QByteArray> lireFichierPaquet(QString chemin) {
  QFile f(chemin);
  if (!f.open(QIODevice::ReadOnly)) return {{}, f.errorString(), true};
  return {f.readAll(), {}, false};
}
}  // namespace cartes_paquet

namespace cartes {
using cartes_paquet::ResultatPaquet;
// The list is moved into the task, so the screen's templates may change meanwhile. A failure is
// thrown again here, after the wait, for the caller's catch.
QCoro::Task<QByteArray> buildBundleJson(QList<CustomTemplate> templates, GenreCarte genre) {
  QFuture<ResultatPaquet<QByteArray>> travail =
      QtConcurrent::run(&cartes_paquet::construireSurPaquet, std::move(templates), genre);
  ResultatPaquet<QByteArray> r = co_await travail;
  if (r.echec) throw ErreurMeruva(r.erreur);
  co_return std::move(r.valeur);
}

// The design must be alive at the call, since the family is read from it before the wait. If the
// screen closes meanwhile, the pictures are still written and the number read is still returned,
// but nothing is added.
QCoro::Task<int> applyBundleJson(QPointer<QWidget> ecran, EtatCarte* etat, QByteArray texte,
                                 PreferencesStore* prefs) {
  const GenreCarte genre = etat->profil->genre;
  const QString dossier = QDir(chemins::dossierDocuments()).filePath(QStringLiteral("card_bg"));
  const qint64 stamp = horloge::epochMs();
  QFuture<ResultatPaquet<PaquetLu>> travail =
      QtConcurrent::run(&cartes_paquet::lireSurPaquet, std::move(texte), genre, dossier, stamp);
  const ResultatPaquet<PaquetLu> r = co_await travail;
  if (r.echec) throw ErreurMeruva(r.erreur);
  const PaquetLu& lu = r.valeur;
  // The design belongs to the screen: it is touched only while the screen lives.
  if (!ecran) co_return int(lu.templates.size());
  if (!lu.templates.isEmpty()) {
    etat->templates.append(lu.templates);
    etat->saveTemplates(*prefs);
  }
  co_return int(lu.templates.size());
}

void setDialoguesPaquet(DialogueEnregistrerPaquet enregistrer, DialogueOuvrirPaquet ouvrir) {
  enregistrerPaquet() = std::move(enregistrer);
  ouvrirPaquet() = std::move(ouvrir);
}

QString nomPaquetPropose() {
  return QStringLiteral("modeles_cartes_") + horloge::maintenant().toString(formatsDate::kFichierMinute) +
         QStringLiteral(".meruva");
}

// The bundle is built before the path is asked, so an unreadable picture is reported before the
// user has chosen a file. A cancel ends without a message.
QCoro::Task<> exportTemplates(QPointer<QWidget> ecran, EtatCarte* etat, DireCarte dire) {
  if (!ecran || !etat) co_return;
  if (etat->templates.isEmpty()) {
    direPaquet(ecran, dire, QStringLiteral("Aucun modèle personnalisé à exporter."),
               theme::kOrangeAvertissement);
    co_return;
  }
  try {
    // Counted before the first wait, so the message tells what was bundled even if the design
    // changes or goes meanwhile.
    const int nombre = int(etat->templates.size());
    const QByteArray texte = co_await buildBundleJson(etat->templates, etat->profil->genre);
    if (!ecran) co_return;
    const QString chemin = co_await demanderEnregistrementPaquet(ecran, nomPaquetPropose());
    if (chemin.isEmpty() || !ecran) co_return;
    QFuture<QString> ecriture = QtConcurrent::run(&cartes_paquet::ecrireFichierPaquet, chemin, texte);
    const QString erreur = co_await ecriture;
    if (!erreur.isEmpty()) throw ErreurMeruva(erreur);
    direPaquet(ecran, dire, QString::number(nombre) + QStringLiteral(" modèle(s) exporté(s) ✔"),
               QColor(kBleuPaquet));
  } catch (...) {
    direPaquet(ecran, dire,
               QStringLiteral("Export impossible : ") + texteErreurCourante(std::current_exception()),
               QColor(kRougeCarte));
  }
}

// The screen is tested after the dialog and after the file's reading, because the next step uses
// the design; applyBundleJson makes its own test after the unpacking.
QCoro::Task<> importTemplates(QPointer<QWidget> ecran, EtatCarte* etat, PreferencesStore* prefs,
                              DireCarte dire) {
  if (!ecran || !etat || !prefs) co_return;
  try {
    const QString chemin = co_await demanderOuverturePaquet(ecran);
    if (chemin.isEmpty() || !ecran) co_return;
    QFuture<ResultatPaquet<QByteArray>> lecture =
        QtConcurrent::run(&cartes_paquet::lireFichierPaquet, chemin);
    ResultatPaquet<QByteArray> lu = co_await lecture;
    if (lu.echec) throw ErreurMeruva(lu.erreur);
    if (!ecran) co_return;
    const int ajoutes = co_await applyBundleJson(ecran, etat, std::move(lu.valeur), prefs);
    // Zero means a bundle of the right family without templates; a wrong file has already thrown.
    if (ajoutes > 0)
      direPaquet(ecran, dire, QString::number(ajoutes) + QStringLiteral(" modèle(s) importé(s) ✔"),
                 QColor(kBleuPaquet));
    else
      direPaquet(ecran, dire, QStringLiteral("Aucun modèle trouvé dans le fichier."), QColor(kBleuPaquet));
  } catch (...) {
    direPaquet(ecran, dire,
               QStringLiteral("Import impossible : ") + texteErreurCourante(std::current_exception()),
               QColor(kRougeCarte));
  }
}

// Closing the screen does not stop the sending, only the messages. `serveur` is taken by value, so
// its functions live in the coroutine's frame across the waits.
QCoro::Task<> exportTemplatesServer(QPointer<QWidget> ecran, EtatCarte* etat, ServeurPaquets serveur,
                                    DireCarte dire) {
  if (!ecran || !etat) co_return;
  if (etat->templates.isEmpty()) {
    direPaquet(ecran, dire, QStringLiteral("Aucun modèle personnalisé à exporter."),
               theme::kOrangeAvertissement);
    co_return;
  }
  direPaquet(ecran, dire, QStringLiteral("Envoi des modèles au serveur…"), QColor(kBleuPaquet));
  try {
    const int nombre = int(etat->templates.size());
    const GenreCarte genre = etat->profil->genre;
    const QByteArray texte = co_await buildBundleJson(etat->templates, genre);
    co_await serveur.envoyer(QString::fromUtf8(texte), kindPaquet(genre));
    direPaquet(ecran, dire, QString::number(nombre) + QStringLiteral(" modèle(s) sauvegardé(s) en ligne ✔"),
               QColor(kBleuPaquet));
  } catch (...) {
    direPaquet(ecran, dire,
               QStringLiteral("Envoi impossible : ") + texteErreurCourante(std::current_exception()),
               QColor(kRougeCarte));
  }
}

QCoro::Task<> importTemplatesServer(QPointer<QWidget> ecran, EtatCarte* etat, PreferencesStore* prefs,
                                    ServeurPaquets serveur, DireCarte dire) {
  if (!ecran || !etat || !prefs) co_return;
  direPaquet(ecran, dire, QStringLiteral("Récupération des modèles depuis le serveur…"), QColor(kBleuPaquet));
  try {
    const QString texte = co_await serveur.telecharger(kindPaquet(etat->profil->genre));
    if (!ecran) co_return;
    // Tested before the parsing, where a blank text would end as "Données de modèles invalides".
    if (texte.trimmed().isEmpty()) {
      direPaquet(ecran, dire, QStringLiteral("Aucun modèle enregistré en ligne pour ce compte."),
                 theme::kOrangeAvertissement);
      co_return;
    }
    const int ajoutes = co_await applyBundleJson(ecran, etat, texte.toUtf8(), prefs);
    if (ajoutes > 0)
      direPaquet(ecran, dire,
                 QString::number(ajoutes) + QStringLiteral(" modèle(s) importé(s) depuis le serveur ✔"),
                 QColor(kBleuPaquet));
    else
      direPaquet(ecran, dire, QStringLiteral("Aucun modèle à importer."), QColor(kBleuPaquet));
  } catch (...) {
    direPaquet(ecran, dire,
               QStringLiteral("Import impossible : ") + texteErreurCourante(std::current_exception()),
               QColor(kRougeCarte));
  }
}
}  // namespace cartes
