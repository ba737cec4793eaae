#pragma once

class QJsonArray;
class ServeurEssai;

// Replaces the announcements of publicite.php. In a picture's address "{serveur}" stands for this
// server ("/prelk/mob/images/annonce_1.png" and "annonce_2.png" are served, any other is missing).
void definirAnnoncesEssai(ServeurEssai& serveur, const QJsonArray& annonces);
