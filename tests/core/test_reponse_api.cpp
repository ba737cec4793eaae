/*
 * Fills ReponseServeur values by hand, passes them to reponseApi::exiger and checks either the
 * exception thrown or the JSON object returned. A table of cases pairs a status, a body and a
 * transport outcome with the exact message expected. Two more tests check the exception type after
 * a failed connection and the whole object after a success.
 */
#include <gtest/gtest.h>

#include <QJsonDocument>

#include "core/reponse_api.h"
#include "core/serveur_client.h"

namespace testReponseApi {

namespace {
ReponseServeur reponse(int statut, const QByteArray& corps, EchecServeur echec = EchecServeur::Aucun) {
  ReponseServeur r;
  r.statutHttp = statut;
  r.corps = corps;
  r.echec = echec;
  return r;
}

// Reduces both outcomes to one string, the exception's text or "<accepté>" when exiger returns. A
// case accepted by mistake then shows as a readable difference and the loop goes on to the next
// one.
QString refus(ReponseServeur r, const QString& prefixe) {
  try {
    reponseApi::exiger(r, prefixe);
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  }
  return QStringLiteral("<accepté>");
}
}  // namespace

TEST(ReponseApi, ChaqueEchecDitSaCause) {
  const QString illisible = texteEchecServeur(EchecServeur::ReponseIllisible, 200);
  struct Cas {
    ReponseServeur r;
    QString prefixe, attendu;
  } cas[] = {
      // A refused status wins over the body, even a successful one.
      {reponse(500, R"({"status":"success"})", EchecServeur::ErreurHttp), {}, QStringLiteral("HTTP 500")},
      {reponse(404, {}, EchecServeur::ErreurHttp), QStringLiteral("Exception: "),
       QStringLiteral("Exception: HTTP 404")},
      {reponse(0, {}, EchecServeur::DelaiDepasse), QStringLiteral("Exception: "),
       texteEchecServeur(EchecServeur::DelaiDepasse)},
      {reponse(200, "<html>"), {}, illisible},
      {reponse(200, "[1, 2]"), QStringLiteral("Exception: "), illisible},
      {reponse(200, R"({"status":"error","message":"Code déjà pris"})"), QStringLiteral("Exception: "),
       QStringLiteral("Exception: Code déjà pris")},
      {reponse(200, R"({"status":"error"})"), {}, QStringLiteral("Erreur API")},
      {reponse(200, R"({"message":"sans statut"})"), {}, QStringLiteral("sans statut")},
  };
  for (auto& c : cas)
    EXPECT_EQ(refus(c.r, c.prefixe), c.attendu) << c.r.corps.toStdString() << " " << c.r.statutHttp;
}

TEST(ReponseApi, LEchecDuTransportGardeSaNature) {
  ReponseServeur r = reponse(0, {}, EchecServeur::PasDeConnexion);
  try {
    reponseApi::exiger(r);
    FAIL() << "accepté";
  } catch (const ErreurServeur& e) {
    // The catch names ErreurServeur, so another exception type would leave the test as an error;
    // the cause must survive as a value as well as in the text.
    EXPECT_EQ(e.echec(), EchecServeur::PasDeConnexion);
  }
}

TEST(ReponseApi, UnSuccesRendLObjetEntier) {
  ReponseServeur r = reponse(200, R"({"status":"success","data":[1],"id":7})");
  const QJsonObject o = reponseApi::exiger(r);
  // QJsonObject writes its keys in sorted order, hence data, id, status although the body begins
  // with status.
  EXPECT_EQ(QJsonDocument(o).toJson(QJsonDocument::Compact),
            QByteArray(R"({"data":[1],"id":7,"status":"success"})"));
}

}  // namespace testReponseApi
