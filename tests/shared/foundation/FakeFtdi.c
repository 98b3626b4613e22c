/* A stand-in for libftdi1: the adapters of FAKE_FTDI_ADAPTERS ("bus:address"
 * pairs separated by commas), each a loop-back plug, and a record of what was
 * asked of them that the tests read through dlsym. */

#include <stdlib.h>
#include <string.h>

/* In libusb this type is opaque, so a caller that goes through the two getters below cannot tell
   the difference. */
struct libusb_device {
    int bus, address;
};
struct ftdi_device_list {
    struct ftdi_device_list* next;
    struct libusb_device* dev;
};
/* The first looped bytes of loop are those written and not yet read, oldest first; looped stays
   between 0 and 4096. */
struct ftdi_context {
    struct libusb_device* opened;
    unsigned char loop[4096];
    int looped;
};

/* Static storage keeps the device pointers usable after the list is freed, until the next search
   overwrites the entries. */
static struct libusb_device devices[8];

int fake_ftdi_contexts_made = 0;
int fake_ftdi_last_rate = 0;
/* The value -1 means the matching call has not been made yet, which sets it apart from a recorded
   0. */
int fake_ftdi_opened_address = -1;
int fake_ftdi_detach_mode = -1;
int fake_ftdi_dtr = -1, fake_ftdi_rts = -1;

struct ftdi_context* ftdi_new(void)
{
    ++fake_ftdi_contexts_made;
    /* Zeroed memory gives a context with no opened device and an empty loop. */
    return calloc(1, sizeof(struct ftdi_context));
}

void ftdi_free(struct ftdi_context* context) { free(context); }

int ftdi_set_module_detach_mode(struct ftdi_context* context, int mode)
{
    (void)context;
    fake_ftdi_detach_mode = mode;
    return 0;
}

int ftdi_usb_find_all(struct ftdi_context* context, struct ftdi_device_list** list, int vendor, int product)
{
    (void)context, (void)vendor, (void)product;
    const char* text = getenv("FAKE_FTDI_ADAPTERS");
    /* Pointing at the link to fill next, rather than at a node, lets the first adapter be appended
       like the later ones. */
    struct ftdi_device_list** tail = list;
    int count = 0;
    *list = NULL;
    /* The limit of 8 is the size of the devices array; further adapters in the text are ignored. */
    while (text && *text && count < 8) {
        char* end;
        devices[count].bus = (int)strtol(text, &end, 10);
        /* Stepping over one character skips the colon: "1:4,2:7" gives bus 1 address 4, then bus 2
           address 7. */
        devices[count].address = (int)strtol(end + 1, &end, 10);
        *tail = calloc(1, sizeof(struct ftdi_device_list));
        (*tail)->dev = &devices[count];
        tail = &(*tail)->next;
        ++count;
        text = *end == ',' ? end + 1 : end;
    }
    return count;
}

void ftdi_list_free(struct ftdi_device_list** list)
{
    while (*list) {
        /* The link must be read before its node is freed. The devices are not freed, as they lie
           in the static array. */
        struct ftdi_device_list* next = (*list)->next;
        free(*list);
        *list = next;
    }
}

unsigned char libusb_get_bus_number(struct libusb_device* device) { return (unsigned char)device->bus; }
unsigned char libusb_get_device_address(struct libusb_device* device) { return (unsigned char)device->address; }

int ftdi_usb_open_dev(struct ftdi_context* context, struct libusb_device* device)
{
    context->opened = device;
    fake_ftdi_opened_address = device->address;
    return 0;
}

int ftdi_usb_close(struct ftdi_context* context)
{
    context->opened = NULL;
    return 0;
}

int ftdi_set_baudrate(struct ftdi_context* context, int rate)
{
    (void)context;
    if (rate <= 0)
        return -1;
    /* A refused rate returns earlier and leaves the last accepted one on record. */
    fake_ftdi_last_rate = rate;
    return 0;
}

int ftdi_set_line_property(struct ftdi_context* context, int bits, int stop, int parity)
{
    (void)context;
    /* In libftdi's numbering this is eight data bits, one stop bit and no parity; other settings
       fail. */
    return bits == 8 && stop == 0 && parity == 0 ? 0 : -1;
}

int ftdi_setflowctrl(struct ftdi_context* context, int flow)
{
    (void)context;
    /* Zero is libftdi's value for no flow control. */
    return flow == 0 ? 0 : -1;
}

int ftdi_setdtr_rts(struct ftdi_context* context, int dtr, int rts)
{
    (void)context;
    fake_ftdi_dtr = dtr;
    fake_ftdi_rts = rts;
    return 0;
}

int ftdi_write_data(struct ftdi_context* context, const unsigned char* bytes, int size)
{
    int room = (int)sizeof context->loop - context->looped;
    /* A write may be cut short: with 4000 bytes waiting, a write of 200 takes 96 and returns 96. A
       full loop takes 0. */
    int taken = size < room ? size : room;
    memcpy(context->loop + context->looped, bytes, (size_t)taken);
    context->looped += taken;
    return taken;
}

int ftdi_read_data(struct ftdi_context* context, unsigned char* buffer, int size)
{
    int given = size < context->looped ? size : context->looped;
    memcpy(buffer, context->loop, (size_t)given);
    /* The unread rest moves to the front so that the next read starts at the oldest byte; the
       ranges can overlap, hence memmove. */
    memmove(context->loop, context->loop + given, (size_t)(context->looped - given));
    context->looped -= given;
    return given;
}

const char* ftdi_get_error_string(struct ftdi_context* context)
{
    (void)context;
    return "fake error";
}
