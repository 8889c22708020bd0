/* Text over the UART, for the test kernels' reports: line feeds go out as CR LF. */
#ifndef HANDOVER_REPORT_H
#define HANDOVER_REPORT_H

void put(const char* text);
void putHex(unsigned int value);
void putDecimal(int value);

#endif
