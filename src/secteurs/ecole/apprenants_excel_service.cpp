#include "secteurs/ecole/apprenants_excel_service.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include "core/database_service.h"
#include "core/erreur.h"
#include "core/horloge.h"
#include "core/iu_util.h"
#include "core/lecteur_nombre.h"
#include "core/preferences_store.h"
#include "core/serveur_client.h"
#include "core/taches.h"
#include "secteurs/ecole/date_classeur_apprenants.h"
#include "tableur/spreadsheet_reader.h"

const QString ApprenantsExcelService::kEndpoint = QStringLiteral("/meruva/mob/api_import_apprenants.php");

namespace apprenantsExcelService {
namespace {
const char* const kEntetes[] = {"Nom",
                                "Postnom",
                                "Prenom",
                                "Sexe",
                                "Lieu Naissance",
                                "Date Naissance",
                                "Nom Père",
                                "Nom Mère",
                                "Tel Père",
                                "Tel Mère",
                                "Tutaire",
                                "Tel Tutaire",
                                "Adresse",
                                "Email",
                                "Date Entrée",
                                "Année Entrée",
                                "École de provenance"};

QString cleDoublon(const QVariant& nom, const QVariant& postnom, const QVariant& prenom) {
  // An absent part counts as empty, and so does the column default "no".
  const auto part = [](const QVariant& v) {
    const QString t = v.isNull() ? QString() : v.toString();
    return t == QLatin1String("no") ? QString() : t;
  };
  return (part(nom) + QLatin1Char('|') + part(postnom) + QLatin1Char('|') + part(prenom)).toLower();
}

}  // namespace
}  // namespace apprenantsExcelService

const QStringList& ApprenantsExcelService::cles() {
  static const QStringList c{
      QStringLiteral("nom"),          QStringLiteral("postnom"),         QStringLiteral("prenom"),
      QStringLiteral("sexe"),         QStringLiteral("lieu_naissance"),  QStringLiteral("date_naissance"),
      QStringLiteral("nom_pere"),     QStringLiteral("nom_mere"),        QStringLiteral("tel_pere"),
      QStringLiteral("tel_mere"),     QStringLiteral("tutaire"),         QStringLiteral("tel_tutaire"),
      QStringLiteral("adresse"),      QStringLiteral("email"),           QStringLiteral("date_entree"),
      QStringLiteral("annee_entree"), QStringLiteral("ecole_provenance")};
  return c;
}

QList<QStringList> ApprenantsExcelService::modeleRows() {
  QList<QStringList> r;
  QStringList entete;
  for (const char* e : apprenantsExcelService::kEntetes) entete << QString::fromUtf8(e);
  r << entete;
  static const char* const kNoms[][4] = {
      {"Kabamba", "Mutombo", "Jean", "M"},    {"Mbuyi", "Kalala", "Grâce", "F"},
      {"Ilunga", "Ngoy", "Patrick", "M"},     {"Mwamba", "Kasongo", "Esther", "F"},
      {"Tshibangu", "Mukendi", "David", "M"}, {"Nsimba", "Lukusa", "Ruth", "F"},
      {"Kapinga", "Banza", "Sarah", "F"},     {"Lumbala", "Kabeya", "Joseph", "M"},
      {"Ngalula", "Mbala", "Rachel", "F"},    {"Kazadi", "Tshimanga", "Daniel", "M"},
      {"Mujinga", "Kanku", "Naomie", "F"},    {"Kalonji", "Mpoyi", "Samuel", "M"},
      {"Kabedi", "Ntumba", "Déborah", "F"},   {"Mulumba", "Kabasele", "Emmanuel", "M"},
      {"Ngoyi", "Kabongo", "Miriam", "F"},    {"Mukuna", "Lubaya", "Christian", "M"},
      {"Mbombo", "Tshilumba", "Anne", "F"},   {"Kayembe", "Mulamba", "Pierre", "M"},
      {"Bilonda", "Kalombo", "Josée", "F"},   {"Tshiala", "Mukadi", "Élie", "M"}};
  for (int i = 0; i < 20; ++i) {
    const QString jour = QString::number(1 + i % 28), mois = QString::number(1 + i % 12);
    // The three accepted date forms, in turn.
    const QString naissance =
        i % 3 == 0 ? jour + QLatin1Char('/') + mois + QStringLiteral("/2012")
        : i % 3 == 1
            ? jour + QLatin1Char('-') + mois + QStringLiteral("-2013")
            : QStringLiteral("2014-%1-%2").arg(mois, 2, QLatin1Char('0')).arg(jour, 2, QLatin1Char('0'));
    const QString tel = QStringLiteral("08%1").arg(10000000 + i * 7919, 8, 10, QLatin1Char('0'));
    r << QStringList{QString::fromUtf8(kNoms[i][0]),
                     QString::fromUtf8(kNoms[i][1]),
                     QString::fromUtf8(kNoms[i][2]),
                     QString::fromLatin1(kNoms[i][3]),
                     i % 2 ? QStringLiteral("Lubumbashi") : QStringLiteral("Kinshasa"),
                     naissance,
                     QStringLiteral("Papa ") + QString::fromUtf8(kNoms[i][0]),
                     QStringLiteral("Maman ") + QString::fromUtf8(kNoms[i][1]),
                     tel,
                     tel.left(9) + QLatin1Char('1'),
                     QStringLiteral("Papa ") + QString::fromUtf8(kNoms[i][0]),
                     tel,
                     QStringLiteral("Avenue %1, Commune de la Gombe").arg(10 + i),
                     QString::fromUtf8(kNoms[i][2]).toLower() + QStringLiteral("@exemple.cd"),
                     QStringLiteral("2024-09-02"),
                     QStringLiteral("2024-2025"),
                     i % 4 ? QStringLiteral("Complexe scolaire La Colombe") : QString()};
  }
  return r;
}

bool ApprenantsExcelService::_estEntete(const QStringList& row) {
  QStringList bas;
  for (const QString& c : row) bas << c.toLower();
  const QString t = bas.join(QLatin1Char(' '));
  return t.contains(QLatin1String("nom")) &&
         (t.contains(QLatin1String("postnom")) || t.contains(QLatin1String("prenom")) ||
          t.contains(QLatin1String("sexe")));
}

Rows ApprenantsExcelService::parser(const QList<QStringList>& rows) {
  Rows r;
  const int premiere = int(SpreadsheetReader::premiereLigneRemplie(rows));
  if (premiere >= rows.size()) return r;
  const int debut = _estEntete(rows.at(premiere)) ? premiere + 1 : premiere;
  for (int i = debut; i < rows.size(); ++i) {
    const QStringList& cellules = rows.at(i);
    bool vide = true;
    for (const QString& c : cellules)
      if (!c.trimmed().isEmpty()) vide = false;
    if (vide) continue;
    Row ligne;
    for (int c = 0; c < kColonnes; ++c) {
      const QString v = c < cellules.size() ? cellules.at(c).trimmed() : QString();
      const QString& cle = cles().at(c);
      const bool naissance = cle == QLatin1String("date_naissance");
      if (!naissance && cle != QLatin1String("date_entree")) {
        ligne.insert(cle, v);
        continue;
      }
      const std::optional<QString> date = _date(v);
      if (!date)
        throw ErreurMeruva(
            QStringLiteral("Ligne %1 : %2 « %3 » n'est pas une date valide.")
                .arg(i + 1)
                .arg(naissance ? QStringLiteral("la date de naissance") : QStringLiteral("la date d'entrée"),
                     v));
      ligne.insert(cle, *date);
    }
    r.append(ligne);
  }
  return r;
}

QString ApprenantsExcelService::_fmt(int annee, int mois, int jour) {
  return dateClasseurApprenants::formater(annee, mois, jour);
}

std::optional<QString> ApprenantsExcelService::_date(const QString& texte) {
  return dateClasseurApprenants::lire(texte);
}

QCoro::Task<ApprenantsExcelService::Resultat> ApprenantsExcelService::importer(Rows rows, QString classe,
                                                                               Progression progression,
                                                                               QString optiona,
                                                                               QString section) {
  if (!progression) progression = [](int, int) {};
  if (PreferencesStore::instance().texte(QStringLiteral("internet_only")) == QLatin1String("oui"))
    co_return co_await importerEnLigne(std::move(rows), classe, progression, optiona, section);
  co_return co_await importerLocal(std::move(rows), classe, progression, optiona, section);
}

QCoro::Task<ApprenantsExcelService::Resultat> ApprenantsExcelService::importerEnLigne(
    Rows rows, QString classe, Progression progression, QString optiona, QString section) {
  auto& p = PreferencesStore::instance();
  Resultat r;
  r.online = 1;
  const int total = int(rows.size());
  for (int debut = 0; debut < total; debut += kLotEnLigne) {
    QJsonArray lot;
    for (int i = debut; i < std::min(total, debut + kLotEnLigne); ++i) {
      QJsonObject o;
      for (const QString& c : cles()) o.insert(c, rows.at(i).value(c).toString());
      lot.append(o);
    }
    ChampsFormulaire champs;
    champs.append({QStringLiteral("idm"), p.texte(QStringLiteral("idm"))});
    champs.append({QStringLiteral("id_suc"), p.texte(QStringLiteral("idsuc"))});
    champs.append({QStringLiteral("classe"), classe});
    champs.append({QStringLiteral("section"), section});
    champs.append({QStringLiteral("optiona"), optiona});
    champs.append(
        {QStringLiteral("data"), QString::fromUtf8(QJsonDocument(lot).toJson(QJsonDocument::Compact))});
    ReponseServeur rep =
        co_await ServeurClient::instance().postFormulaire(kEndpoint, std::move(champs), kDelaiLotMs);
    // A lot the server did not take counts in neither figure.
    if (rep.lireJson() && serveur::status(rep.json)) {
      r.imported += int(lecteurNombre::entier(rep.json.value(QStringLiteral("imported"))).value_or(0));
      r.ignored += int(lecteurNombre::entier(rep.json.value(QStringLiteral("ignored"))).value_or(0));
    }
    progression(std::min(total, debut + kLotEnLigne), total);
  }
  co_return r;
}

QCoro::Task<ApprenantsExcelService::Resultat> ApprenantsExcelService::importerLocal(Rows rows, QString classe,
                                                                                    Progression progression,
                                                                                    QString optiona,
                                                                                    QString section) {
  auto& p = PreferencesStore::instance();
  const QString idm = p.texte(QStringLiteral("idm")), idsuc = p.texte(QStringLiteral("idsuc"));
  auto& db = DatabaseService::instance();
  co_await db.database();
  // Without the known pupils the duplicate check would be off: the whole file would come in again.
  QSet<QString> connues, codes;
  try {
    for (const Row& a : db.rawQuery(
             QStringLiteral("SELECT nom, postnom, prenom, code FROM apprenants WHERE idm=?"), {idm})) {
      connues.insert(apprenantsExcelService::cleDoublon(a.value(QStringLiteral("nom")),
                                                        a.value(QStringLiteral("postnom")),
                                                        a.value(QStringLiteral("prenom"))));
      codes.insert(a.value(QStringLiteral("code")).toString());
    }
  } catch (const std::exception& e) {
    throw ErreurMeruva(QStringLiteral("Lecture des apprenants existants impossible : ") + texteErreur(e));
  }
  const qint64 debutMicro = horloge::epochMs() * 1000;
  Resultat r;
  const int total = int(rows.size());
  Rows inseres;
  for (int debut = 0; debut < total; debut += kLotLocal) {
    const int fin = std::min(total, debut + kLotLocal);
    Rows lot;
    int ignores = 0;
    QSet<QString> connuesLot = connues, codesLot = codes;
    for (int i = debut; i < fin; ++i) {
      const Row& src = rows.at(i);
      const QString nom = src.value(QStringLiteral("nom")).toString(),
                    prenom = src.value(QStringLiteral("prenom")).toString();
      if (nom.trimmed().isEmpty() && prenom.trimmed().isEmpty()) {
        ++ignores;
        continue;
      }
      const QString cle = apprenantsExcelService::cleDoublon(src.value(QStringLiteral("nom")),
                                                             src.value(QStringLiteral("postnom")),
                                                             src.value(QStringLiteral("prenom")));
      if (connuesLot.contains(cle)) {
        ++ignores;
        continue;
      }
      connuesLot.insert(cle);
      // A code already held in the firm moves on to the next free one.
      qint64 valeur = debutMicro + i;
      QString code;
      for (;; ++valeur) {
        code = QString::number(valeur);
        code = code.size() < 12 ? code.rightJustified(12, QLatin1Char('0')) : code.right(12);
        if (!codesLot.contains(code)) break;
      }
      codesLot.insert(code);
      Row ligne;
      for (const QString& c : cles()) ligne.insert(c, src.value(c).toString());
      ligne.insert(QStringLiteral("classe"), classe);
      ligne.insert(QStringLiteral("section"), section);
      ligne.insert(QStringLiteral("optiona"), optiona);
      ligne.insert(QStringLiteral("idm"), idm);
      ligne.insert(QStringLiteral("id_suc"), idsuc);
      ligne.insert(QStringLiteral("code"), code);
      ligne.insert(QStringLiteral("iu"), code + queueIu());
      ligne.insert(QStringLiteral("photo"), QStringLiteral("no"));
      ligne.insert(QStringLiteral("tot_frais"), 0.0);
      ligne.insert(QStringLiteral("paye"), 0.0);
      ligne.insert(QStringLiteral("status"), QStringLiteral("0"));
      ligne.insert(QStringLiteral("etat"), QStringLiteral("no"));
      lot.append(ligne);
    }
    db.transaction([&](Executor& ex) {
      for (const Row& l : lot) ex.insert(QStringLiteral("apprenants"), l, Conflit::Replace);
    });
    // Only a committed lot counts.
    connues = connuesLot;
    codes = codesLot;
    r.imported += int(lot.size());
    r.ignored += ignores;
    inseres += lot;
    progression(fin, total);
    co_await attendreTantQueVit(&db, std::chrono::milliseconds(0));
  }
  _inscriptions.refresh();
  for (qsizetype i = 0; i < inseres.size(); ++i) {
    const Row& l = inseres.at(i);
    // Local enrolments answer at once: the window gets its turn now and then.
    if (i % 100 == 99) co_await attendreTantQueVit(&db, std::chrono::milliseconds(0));
    try {
      co_await _inscriptions.assurerInscriptionCourante(l);
    } catch (const std::exception&) {
      // One pupil without an enrolment does not stop the others.
    }
  }
  co_return r;
}
