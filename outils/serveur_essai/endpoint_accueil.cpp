/*
 * Registers the home figures and two fixed image addresses on the trial server. A figures request
 * copies the firm's pushed rows into a database of its own, computes on that copy and answers in
 * JSON. The image handlers read neither the request nor the base.
 */
#include <QBuffer>
#include <QDate>
#include <QImage>
#include <QJsonObject>

#include "accueil/dashboard_stats_service.h"
#include "core/connexion_sqlite.h"
#include "serveur_essai/endpoints.h"
#include "serveur_essai/lignes_poussees_essai.h"
#include "serveur_essai/reponse_essai.h"
#include "serveur_essai/serveur_essai.h"

// The home figures, by the device's own queries over the firm's rows its devices pushed (a table none
// of them pushed gives that figure's empty value).
void enregistrerAccueil(ServeurEssai& serveur) {
  serveur.endpoint(QStringLiteral("/meruva/mob/api_dashboard_stats.php"), [&serveur](const RequeteHttp& r) {
    if (r.valeur(QStringLiteral("action")) != QLatin1String("get_all_stats"))
      return reponseEssai::refus(QStringLiteral("Action inconnue."));
    const QString idm = r.valeur(QStringLiteral("idm")).trimmed();
    if (idm.isEmpty()) return reponseEssai::refus(QStringLiteral("Identifiant de l'entreprise manquant."));
    // A blank currency, such as two spaces, is trimmed to nothing and becomes FC.
    QString devise = r.valeur(QStringLiteral("devise")).trimmed();
    if (devise.isEmpty()) devise = QStringLiteral("FC");
    // The copy lives in memory and ends with this handler, so two requests never share one. The
    // server's base serves only to fill it: calculerLocal runs after avecBase has returned, on the
    // copy alone.
    ConnexionSqlite copie;
    copie.ouvrir(QStringLiteral(":memory:"));
    serveur.avecBase([&](ConnexionSqlite& base) { lignes_poussees_essai::copier(base, idm, copie); });
    const DashboardStats s = DashboardStatsService::calculerLocal(
        copie, idm, r.valeur(QStringLiteral("id_suc")), r.valeur(QStringLiteral("secteur")),
        r.valeur(QStringLiteral("voir_rapport_vente")), r.valeur(QStringLiteral("voir_vente_jour")), devise,
        QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    QJsonObject data;
    for (const QString& cle : DashboardStats::cles()) data.insert(cle, s.valeur(cle));
    return ReponseHttp::json(
        QJsonObject{{QStringLiteral("status"), QStringLiteral("success")}, {QStringLiteral("data"), data}});
  });

  // The firm's logo as the sign-in gives its address, and an error page answered with 200.
  serveur.endpoint(QStringLiteral("/meruva/img/logo.JPG"), [](const RequeteHttp&) {
    QImage image(48, 24, QImage::Format_RGB32);
    image.fill(QColor(0x00, 0x20, 0x60));
    QByteArray octets;
    QBuffer tampon(&octets);
    // save() needs a device open for writing; through the buffer its bytes land in octets, which
    // becomes the body of the reply.
    tampon.open(QIODevice::WriteOnly);
    image.save(&tampon, "JPG");
    ReponseHttp r;
    r.typeContenu = QByteArrayLiteral("image/jpeg");
    r.corps = octets;
    return r;
  });
  serveur.endpoint(QStringLiteral("/meruva/img/page.jpg"), [](const RequeteHttp&) {
    ReponseHttp r;
    r.typeContenu = QByteArrayLiteral("text/html; charset=utf-8");
    r.corps = QByteArrayLiteral("<html><body>Maintenance</body></html>");
    return r;
  });
}
