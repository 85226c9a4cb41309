#include "tracepoint/controlpoint/U_PontoControleRastreabilidade1.h"

// Reader input, command barcodes and RFID.

void TF_PontoControleRastreabilidade1::ComDataPacketPacket(const QString&) {
}

void TF_PontoControleRastreabilidade1::ComDataPacketRFIDPacket(const QString&) {
}

void TF_PontoControleRastreabilidade1::TimerLimpaMensagemTimer() {
}
